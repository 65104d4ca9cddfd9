// A program run to its end from a command line as Windows reads it (a Run
// entry's, an UninstallString), with its standard error kept.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

struct CommandRun {
  bool started = false;
  // STILL_ACTIVE when it did not end within the bound (it was terminated).
  DWORD exitCode = STILL_ACTIVE;
  std::string standardError;
};

CommandRun RunCommandLine(const std::string& commandLine, DWORD timeoutMs);

// Starts the command line and leaves it running; its process ID, or 0.
DWORD StartCommandLine(const std::string& commandLine, const std::string& workingFolder);

}  // namespace e2e
