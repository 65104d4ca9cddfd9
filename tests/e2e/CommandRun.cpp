/*
 * Starts programs from a complete command line, either waiting for the end or leaving them
 * running. RunCommandLine sends standard error to a file in a temporary folder, reads it once the
 * process is over and removes the folder.
 */
#include "CommandRun.h"

#include "Files.h"

namespace e2e {

CommandRun RunCommandLine(const std::string& commandLine, DWORD timeoutMs) {
  CommandRun run;
  const std::string folder = MakeTempFolder("qmx_stderr_");
  const std::string errorFile = JoinPath(folder, "stderr.txt");
  // The child can use the file as its standard error only if the handle is inheritable and
  // CreateProcessA is told to inherit, hence both TRUE values.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE error = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = error;
  PROCESS_INFORMATION info = {};
  // CreateProcessA takes a writable buffer, so the constant command line is copied. With no
  // program name given, Windows takes the program from this text, and a path with spaces needs its
  // quotes.
  std::string text = commandLine;
  run.started = CreateProcessA(nullptr, &text[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &info) != FALSE;
  if (error != INVALID_HANDLE_VALUE) CloseHandle(error);
  if (run.started) {
    CloseHandle(info.hThread);
    if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(info.hProcess, 1);
      // Termination is not immediate: the wait gives the process time to let go of the error file
      // before it is read and removed. exitCode is left at STILL_ACTIVE here.
      WaitForSingleObject(info.hProcess, 5000);
    } else {
      GetExitCodeProcess(info.hProcess, &run.exitCode);
    }
    CloseHandle(info.hProcess);
  }
  run.standardError = ReadFileText(errorFile);
  RemoveTree(folder);
  return run;
}

DWORD StartCommandLine(const std::string& commandLine, const std::string& workingFolder) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  std::string text = commandLine;
  if (!CreateProcessA(nullptr, &text[0], nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.c_str(), &startup, &info)) {
    return 0;
  }
  // Closing the handles does not end the process. The ID alone does not reserve it either: Windows
  // may reuse the number after the process ends.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return info.dwProcessId;
}

}  // namespace e2e
