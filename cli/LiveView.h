// `live`: the running monitor's settings block, read from its shared
// section. The section and its lock are opened for each copy alone, for
// reading and waiting only; nothing is written and no message is posted.
#pragma once

#include <ostream>

#include "cli/MonitorAccess.h"

struct LiveOptions {
  bool watch = false;
  bool json = false;  // one JSON object a line
  int polls = 0;      // with watch: stop after this many checks (0: never)
};

// Prints the current profile and the five profiles' names and CPI levels
// (with json: the whole block); with watch, then checks every period and
// prints what changed, and when the monitor goes away and comes back.
// Exit codes: 0; 3 no monitor; 4 the lock held past its bound; 1 the lock
// abandoned (without watch).
// The watch waits on `clock`.
int RunLive(plat::SyncSystem& sync, plat::Clock& clock, const Bounds& bounds,
            const LiveOptions& options, std::ostream& out, std::ostream& err);
