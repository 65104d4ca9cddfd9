/*
 * Starts programs for the tests, finds their windows by title and owner, and ends whatever still
 * runs from a folder. A ChildProcess keeps the process handle from its constructor to its
 * destructor, and its waits and exit code go through that handle. Window searches and close
 * requests pass a callback to EnumWindows, with the process id as the filter. Ending a folder's
 * programs takes one process snapshot, posts WM_CLOSE until they exit or the bound passes, and
 * then terminates the rest.
 */
#include "Processes.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "Wait.h"

namespace e2e {

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments,
                           const std::string& workingFolder) {
  // The quotes keep a program path with spaces together as the first argument.
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcess needs a command line it may write to, hence the pointer into the string's own
  // buffer. On failure process_ stays null and id_ 0, which the other methods take as not started.
  if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                     workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

// Closing the handle does not end the process; a caller that wants it gone calls Terminate first.
ChildProcess::~ChildProcess() {
  if (process_ != nullptr) CloseHandle(process_);
}

bool ChildProcess::Running() const {
  return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitForExit(DWORD timeoutMs) {
  // A process that never started counts as exited, so the caller does not wait for it.
  return process_ == nullptr || WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_ != nullptr) GetExitCodeProcess(process_, &code);
  return code;
}

void ChildProcess::Terminate() {
  if (Running()) {
    TerminateProcess(process_, 1);
    // TerminateProcess only begins the end, so wait until the process is really gone.
    WaitForSingleObject(process_, kBoundMs);
  }
}

namespace {

struct WindowSearch {
  const char* title;
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
  WindowSearch& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId) return TRUE;
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  // Returning TRUE continues the enumeration; FALSE below stops it at the first match.
  if (lstrcmpA(title, search.title) != 0) return TRUE;
  search.found = window;
  return FALSE;
}

BOOL CALLBACK CloseWindowOfProcess(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(processId)) PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c == '/' ? '\\' : static_cast<char>(std::tolower(c));
  });
  return text;
}

std::string ImagePath(HANDLE process) {
  char path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (!QueryFullProcessImageNameA(process, 0, path, &length)) return std::string();
  char longPath[MAX_PATH] = {};
  // Short 8.3 names are expanded so that the path can match a folder given in its long form.
  if (GetLongPathNameA(path, longPath, MAX_PATH) == 0) return path;
  return longPath;
}

std::vector<HANDLE> OpenProcessesInFolder(const std::string& folder) {
  // The closing backslash keeps sibling folders out: "C:/T/run" becomes "c:\t\run\", which
  // "c:\t\run2\a.exe" does not start with. The folder must not be empty.
  const std::string prefix = Folded(folder.back() == '\\' ? folder : folder + "\\");
  std::vector<HANDLE> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                    entry.th32ProcessID);
    if (process == nullptr) continue;
    if (Folded(ImagePath(process)).rfind(prefix, 0) == 0) {
      // The handle stays open and passes to the caller, who must close it; while it is open,
      // Windows does not reuse the process id.
      processes.push_back(process);
    } else {
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
  return processes;
}

}  // namespace

HWND FindWindowOfProcess(const char* title, DWORD processId) {
  WindowSearch search{title, processId, nullptr};
  EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int RunningMonitors() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, "monitor.exe") == 0) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

int EndProcessesInFolder(const std::string& folder, DWORD boundMs) {
  std::vector<HANDLE> processes = OpenProcessesInFolder(folder);
  // A program that is still starting has no window yet: ask again until all
  // have ended or the bound is reached.
  const ULONGLONG end = GetTickCount64() + boundMs;
  for (;;) {
    bool anyRunning = false;
    for (HANDLE process : processes) {
      if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) continue;
      anyRunning = true;
      EnumWindows(&CloseWindowOfProcess, static_cast<LPARAM>(GetProcessId(process)));
    }
    // The bound is tested after the requests are posted, so even a bound of 0 asks once.
    if (!anyRunning || GetTickCount64() >= end) break;
    Sleep(100);
  }
  int terminated = 0;
  for (HANDLE process : processes) {
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, kBoundMs);
      ++terminated;
    }
    CloseHandle(process);
  }
  return terminated;
}

}  // namespace e2e
