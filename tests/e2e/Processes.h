// Processes started by the tests and the windows they own.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

class ChildProcess {
 public:
  // Runs "<program>" <arguments> in the given working folder; Started() tells
  // whether CreateProcess succeeded.
  ChildProcess(const std::string& program, const std::string& arguments,
               const std::string& workingFolder);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  bool Running() const;
  bool WaitForExit(DWORD timeoutMs);
  // STILL_ACTIVE while running.
  DWORD ExitCode() const;
  void Terminate();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// The visible or hidden top-level window with this title that belongs to the
// given process, or null.
HWND FindWindowOfProcess(const char* title, DWORD processId);

// How many processes of the prefix run a program named monitor.exe.
int RunningMonitors();

// Asks every process whose program lies in the folder to end (WM_CLOSE to
// its top-level windows), then terminates those still running after the
// bound. Returns how many had to be terminated.
int EndProcessesInFolder(const std::string& folder, DWORD boundMs);

}  // namespace e2e
