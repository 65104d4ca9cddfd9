// qmxprofile's exit codes, the same for every command.
#pragma once

namespace exit_code {
constexpr int kDone = 0;
// A problem found (check, diff), or a refusal: a file with problems, a file
// that exists, a customizer already running.
constexpr int kProblem = 1;
constexpr int kUsage = 2;  // bad arguments, or a file that cannot be read
constexpr int kNoMonitor = 3;  // no monitor, or it ended or could not be reached
constexpr int kNoAnswer = 4;   // the monitor did not say it had applied within the bound
}  // namespace exit_code
