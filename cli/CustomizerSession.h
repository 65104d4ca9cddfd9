// The customizer's side of an edit, as the monitor expects it: take the lock,
// copy the block out, change it, copy it back, release the lock, post 1224
// to the monitor and wait for its 1256. While it waits, qmxprofile is the
// customizer: a hidden window titled "QMX Driver Option", to which the
// monitor posts its answer (and WM_CLOSE when the mouse is removed or the
// monitor ends).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "cli/MonitorAccess.h"
#include "profiles/ProfileData.h"

// Before anything is written: the monitor's window, or exit code 3; no
// customizer's window, or 1. 0 when an edit may go ahead; `monitor` is the
// monitor's window then. Says why not on `err`.
int CheckCustomizerCanRun(MonitorAccess& access, plat::WindowHandle& monitor, std::ostream& err);

struct EditOutcome {
  int exitCode = 0;
  std::uint64_t answerMs = 0;  // from the post of 1224 to the 1256
};

// The whole edit; `change` edits the copy of the block (and returns true).
// Every path releases the lock and closes the hidden window. Says what went
// wrong on `err`.
EditOutcome EditAsCustomizer(MonitorAccess& access, plat::WindowHandle monitor,
                             const std::function<bool(ProfileData&)>& change, ProfileData& block,
                             std::ostream& err);

// After the monitor's answer: a note when config.ini of the monitor's folder
// says the mouse is not connected (the monitor answers then too, without an
// upload).
void SayWhenTheMouseIsAway(const std::string& monitorFolder, std::ostream& out);

// The upload's change flags after an edit of these profiles (0-4) only: set
// for them, clear for the others, so that only their button tables and
// macros are sent again.
void MarkOnlyTheseProfilesPending(ProfileData& block, const bool (&changed)[kProfileCount]);
