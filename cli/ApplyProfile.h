// `apply` and `switch`: the running monitor given a profile, or a current
// profile, through the customizer's protocol (cli/CustomizerSession.h).
#pragma once

#include <ostream>
#include <string>

#include "cli/MonitorAccess.h"

struct ApplyOptions {
  std::string file;
  int profile = 0;     // 1-5
  bool force = false;  // apply a file that `check` finds problems in
  bool save = true;    // write it as the profile's file in the monitor's folder
  std::string folder;  // --folder; empty: the monitor's own
};

// Exit codes: 0 applied; 1 refused (problems in the file, a customizer
// running, the lock abandoned); 2 unreadable; 3 no monitor; 4 no answer
// within the bound.
int ApplyProfile(MonitorAccess& access, const ApplyOptions& options, std::ostream& out,
                 std::ostream& err);

// Makes profile (1-5) current, then, when config.ini says ShowProfileOsd is
// 1, asks the OSD program for the profile notice. The same exit codes.
int SwitchProfile(MonitorAccess& access, int profile, const std::string& folder,
                  std::ostream& out, std::ostream& err);
