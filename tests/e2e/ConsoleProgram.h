// Runs a console program to its end with its output captured, for the tools
// built beside the monitor (qmxprofile.exe).
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

struct ConsoleRun {
  bool ran = false;  // started and ended within the bound
  DWORD exitCode = 0;
  std::string out;  // what it wrote to its standard output
};

ConsoleRun RunConsoleProgram(const std::string& program, const std::string& arguments,
                             DWORD boundMs = 30000);

// The folder of this test program + name: the tools are built beside it.
std::string BuiltTool(const std::string& name);

}  // namespace e2e
