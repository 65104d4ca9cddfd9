// `live`: the running monitor's settings block, read from its shared
// section. The section and its lock are opened for reading and waiting
// only; nothing is written and no message is posted.
#pragma once

#include <ostream>

#include "platform/SyncSystem.h"

// Prints the current profile and the five profiles' names and CPI levels;
// with `watch`, then checks twice a second and prints what changed, for
// `polls` checks (0: until the program is ended). 1 when no monitor runs.
int RunLive(plat::SyncSystem& sync, bool watch, int polls, std::ostream& out, std::ostream& err);
