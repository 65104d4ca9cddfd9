// `check`: every value of a profile file that the monitor would not take as
// written, with the line it stands on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CheckProblem {
  std::size_t line;  // from 1; for a missing key, the line of its section header (or 1)
  std::string key;   // "PollingRate", "CpiLevel_X3", "MacroKeyInfo4.ActionCount"
  std::string what;
};

// In the order of the keys as the monitor reads them.
std::vector<CheckProblem> CheckProfileFile(const std::string& path);

// "FILE:LINE: key: what"
std::string ProblemText(const std::string& path, const CheckProblem& problem);
