// Runs a console program with its output captured, for the tools built
// beside the monitor (qmxprofile.exe).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The output goes to a file rather than a pipe, so nothing has to read it
// while the program runs, and what it has written so far can be read.
class ConsoleProgram {
 public:
  ConsoleProgram(const std::string& program, const std::string& arguments);
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  bool Started() const { return process_ != nullptr; }
  // True when it ended within the bound; otherwise it is ended.
  bool WaitForExit(DWORD boundMs);
  DWORD ExitCode() const { return exitCode_; }
  // What it wrote to its standard output and its standard error so far.
  std::string Output() const;
  std::string Errors() const;

 private:
  std::string folder_;
  std::string outputPath_;
  std::string errorPath_;
  HANDLE process_ = nullptr;
  DWORD exitCode_ = STILL_ACTIVE;
};

struct ConsoleRun {
  bool ran = false;  // started and ended within the bound
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

ConsoleRun RunConsoleProgram(const std::string& program, const std::string& arguments,
                             DWORD boundMs = 30000);

// The lines of a program's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The folder of this test program + name: the tools are built beside it.
std::string BuiltTool(const std::string& name);

}  // namespace e2e
