#include "ConsoleProgram.h"

#include "Files.h"

namespace e2e {

ConsoleRun RunConsoleProgram(const std::string& program, const std::string& arguments,
                             DWORD boundMs) {
  ConsoleRun run;
  // A file rather than a pipe: nothing has to read while the program runs.
  const std::string folder = MakeTempFolder("console");
  const std::string outputPath = JoinPath(folder, "out.txt");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return run;
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info = {};
  if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &info)) {
    CloseHandle(info.hThread);
    run.ran = WaitForSingleObject(info.hProcess, boundMs) == WAIT_OBJECT_0;
    if (!run.ran) TerminateProcess(info.hProcess, 1);
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    CloseHandle(info.hProcess);
  }
  CloseHandle(output);
  run.out = ReadFileText(outputPath);
  RemoveTree(folder);
  return run;
}

std::string BuiltTool(const std::string& name) { return JoinPath(ProgramDirectory(), name); }

}  // namespace e2e
