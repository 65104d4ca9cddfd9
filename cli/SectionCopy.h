// One whole-block copy with the running monitor's shared section, under its
// lock, as the customizer makes it. The section and the lock are opened for
// that copy alone and closed again before it returns, so that no name of
// the monitor outlives it (a monitor that starts finds neither name taken).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/SyncSystem.h"
#include "profiles/ProfileData.h"

enum class SectionCopyResult {
  kCopied,
  kNoSection,       // the section or the lock does not exist, or is too small for the block
  kLockTimedOut,    // another program held the lock for the whole bound
  kLockAbandoned,   // its last owner ended holding it: the block may be half written
  kLockFailed,
};

// What the result means, for a message: "" for kCopied.
std::string SectionCopyText(SectionCopyResult result, std::uint32_t lockBoundMs);

// The exit code for a copy that was not made: 3 no section, 4 the lock held
// past its bound, 1 the lock abandoned.
int SectionCopyExitCode(SectionCopyResult result);

// Copies the section's block into `block`, read-only.
SectionCopyResult ReadSectionBlock(plat::SyncSystem& sync, std::uint32_t lockBoundMs,
                                   ProfileData& block);

// Copies the block out, lets `change` edit it and copies it back, all under
// one hold of the lock; `change` returns false to leave the section as it
// was. `block` holds what was copied out, changed.
SectionCopyResult EditSectionBlock(plat::SyncSystem& sync, std::uint32_t lockBoundMs,
                                   ProfileData& block,
                                   const std::function<bool(ProfileData&)>& change);
