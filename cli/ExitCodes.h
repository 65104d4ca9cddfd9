// qmxprofile's exit codes, the same for every command.
#pragma once

namespace exit_code {
constexpr int kDone = 0;
// A problem found (check, diff), or a refusal: a file with problems, a file
// that exists, a customizer already running, the monitor's lock abandoned.
constexpr int kProblem = 1;
constexpr int kUsage = 2;      // bad arguments, or a file or folder that cannot be read
constexpr int kNoMonitor = 3;  // no monitor, or it ended during the wait
// A bound passed: the monitor's lock held by another program, or no answer
// from the monitor (or its WM_CLOSE on a removal of the mouse).
constexpr int kNoAnswer = 4;
}  // namespace exit_code
