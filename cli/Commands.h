// The qmxprofile command line: its subcommands over profile files and
// config.ini, with output to the given streams. Exit codes: 0 fine, 1 a
// problem found (check, diff, import) or no monitor (live), 2 usage or a
// file that cannot be read.
#pragma once

#include <ostream>

#include "platform/SyncSystem.h"

// `sync` reaches the running monitor's shared section for `live`; without
// it (builds without Windows) there is no `live`.
int RunQmxProfile(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  plat::SyncSystem* sync);
