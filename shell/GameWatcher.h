// Which profile names the program in the foreground as its game: the check
// the window runs every 2 s while the mouse is connected.
//
// Threads: the window thread only.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ProcessList.h"
#include "platform/WindowSystem.h"
#include "profiles/ProfileData.h"

// The file-name part of a GameFile field: white space trimmed at both ends of
// the whole text, drive and folder dropped. Empty when it names no file.
std::string GameFileName(const char* field, std::size_t size);

// The lowest profile index whose game is `exeName` (compared without regard
// to case, as the system compares names), or -1.
int FindGameProfile(const ProfileData& block, const char* exeName, plat::ProcessList& system);

class GameWatcher {
 public:
  GameWatcher(plat::WindowSystem& windows, plat::ProcessList& processes)
      : windows_(windows), processes_(processes) {}

  // The profile to switch to: the one whose game owns the foreground window,
  // when it is not the current one already; else -1.
  int ProfileToSwitchTo(const ProfileData& block);

 private:
  plat::WindowSystem& windows_;
  plat::ProcessList& processes_;
};
