// The qmxprofile command line: its subcommands over profile files and
// config.ini, and over the running monitor, with output to the given
// streams. Exit codes in cli/ExitCodes.h.
#pragma once

#include <ostream>

#include "cli/MonitorAccess.h"

// `monitor` reaches the running monitor for `live`, `apply`, `switch` and
// live restores; without it (builds without Windows) there are none of
// these, and backup and restore need --folder (restore also --offline).
int RunQmxProfile(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  MonitorAccess* monitor);
