/*
 * Runs a console program with both output streams sent to files in a temporary folder that lives
 * as long as the object. The constructor starts the program, WaitForExit ends the run and fetches
 * the exit code, and Output and Errors read the files. RunConsoleProgram does all of this in one
 * call and copies the results before the folder goes.
 */
#include "ConsoleProgram.h"

#include <sstream>

#include "Files.h"

namespace e2e {

ConsoleProgram::ConsoleProgram(const std::string& program, const std::string& arguments)
    : folder_(MakeTempFolder("console")),
      outputPath_(JoinPath(folder_, "out.txt")),
      errorPath_(JoinPath(folder_, "err.txt")) {
  // Both file handles must be inheritable for the child to write through them; sharing for reading
  // lets the files be opened while it still runs.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On this and the next failure process_ stays null, so Started and WaitForExit return false.
  if (output == INVALID_HANDLE_VALUE) return;
  HANDLE errors = CreateFileA(errorPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (errors == INVALID_HANDLE_VALUE) {
    CloseHandle(output);
    return;
  }
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION info = {};
  if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  // The child has its own inherited handles, so these are closed whether or not it started.
  CloseHandle(output);
  CloseHandle(errors);
}

ConsoleProgram::~ConsoleProgram() {
  if (process_ != nullptr) {
    // A bound of 0 ends a program that is still running, so that it no longer holds the files when
    // the folder is removed.
    WaitForExit(0);
    CloseHandle(process_);
  }
  RemoveTree(folder_);
}

bool ConsoleProgram::WaitForExit(DWORD boundMs) {
  if (process_ == nullptr) return false;
  const bool ended = WaitForSingleObject(process_, boundMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process_, 1);
    // The exit code is final only after the process has really ended. A terminated program reports
    // 1 while the result is false, so the code alone does not show a timeout.
    WaitForSingleObject(process_, INFINITE);
  }
  GetExitCodeProcess(process_, &exitCode_);
  return ended;
}

std::string ConsoleProgram::Output() const { return ReadFileText(outputPath_); }

std::string ConsoleProgram::Errors() const { return ReadFileText(errorPath_); }

ConsoleRun RunConsoleProgram(const std::string& program, const std::string& arguments,
                             DWORD boundMs) {
  ConsoleProgram console(program, arguments);
  ConsoleRun run;
  // A program that did not start leaves exitCode at STILL_ACTIVE, not at the struct's 0.
  run.ran = console.Started() && console.WaitForExit(boundMs);
  run.exitCode = console.ExitCode();
  run.out = console.Output();
  run.err = console.Errors();
  return run;
}

std::string BuiltTool(const std::string& name) { return JoinPath(ProgramDirectory(), name); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // "a\r\n\r\nb\r\n" gives "a", "" and "b": empty lines are kept, and the last line end adds none.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace e2e
