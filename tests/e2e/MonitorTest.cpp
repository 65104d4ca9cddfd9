/*
 * Runs monitor processes out of a per-test program folder and judges their state from outside, by
 * their windows, exit and the driver log. A started monitor is owned by the fixture until
 * tear-down, which first asks it to close and terminates it only if that fails. Waiting for a
 * monitor polls both its window and the log, because the window exists before start-up has
 * finished.
 */
#include "MonitorTest.h"

#include <iostream>

#include "Files.h"

namespace e2e {

void MonitorTest::SetUp() {
  std::string error;
  ASSERT_TRUE(folder.Create(&error)) << error;
}

void MonitorTest::TearDown() {
  // The processes must end before the folder is removed. A monitor that ignores WM_CLOSE fails the
  // test, even if the test body passed.
  for (const std::unique_ptr<ChildProcess>& monitor : monitors_) {
    if (monitor->Running() && !CloseMonitor(*monitor)) {
      ADD_FAILURE() << "monitor " << monitor->Id() << " did not end on WM_CLOSE; terminated";
      monitor->Terminate();
    }
  }
  monitors_.clear();
  if (folder.Path().empty()) return;
  EndProcessesInFolder(folder.Path(), 3000);
  // Printed before the folder is removed, as both files go with it; a failure added by the loop
  // above counts too.
  if (HasFailure()) {
    std::cout << "config.ini:\n"
              << ReadFileText(folder.File("config.ini")) << "\nvmouse.log:\n"
              << folder.MouseLog().Text() << std::endl;
  }
  folder.Remove();
}

// The working folder is the parent: for "C:\run\t1" it is "C:\run". The returned reference stays
// valid when more monitors are started, because the vector holds pointers, and ends with
// tear-down. A failed start is recorded but still returns the object.
ChildProcess& MonitorTest::StartMonitor(const std::string& arguments) {
  const std::string workingFolder = folder.Path().substr(0, folder.Path().find_last_of('\\'));
  monitors_.push_back(
      std::make_unique<ChildProcess>(folder.File("monitor.exe"), arguments, workingFolder));
  ChildProcess& monitor = *monitors_.back();
  EXPECT_TRUE(monitor.Started()) << "CreateProcess failed for " << folder.File("monitor.exe");
  return monitor;
}

namespace {

// Calls logged for other windows are skipped. With Open_DevMonitor for another window at 0, for
// this one at 1 and Open_ReportDevice at 2, the search from 2 succeeds.
bool ConnectedToDriver(const VirtualMouseLog& log, HWND window) {
  const std::string handle = LoggedHandle(window);
  for (int i = log.Find("Open_DevMonitor"); i >= 0; i = log.Find("Open_DevMonitor", i + 1)) {
    const std::vector<std::string>& arguments = log.Calls()[i].arguments;
    if (!arguments.empty() && arguments[0] == handle) {
      return log.Find("Open_ReportDevice", i + 1) >= 0;
    }
  }
  return false;
}

}  // namespace

HWND MonitorTest::WaitForMonitorWindow(const ChildProcess& monitor, DWORD timeoutMs) {
  return WaitForMonitorWindow(monitor.Id(), timeoutMs);
}

HWND MonitorTest::WaitForMonitorWindow(DWORD processId, DWORD timeoutMs) {
  HWND window = nullptr;
  const bool started = WaitFor(
      [&] {
        window = FindWindowOfProcess(kMonitorTitle, processId);
        return window != nullptr && ConnectedToDriver(folder.MouseLog(), window);
      },
      timeoutMs);
  // After a timeout the variable may still hold a window that never connected, so it is not
  // returned.
  return started ? window : nullptr;
}

// Without a window nothing is posted, but a process already on its way out still counts as closed.
bool MonitorTest::CloseMonitor(ChildProcess& monitor, DWORD timeoutMs) {
  HWND window = FindWindowOfProcess(kMonitorTitle, monitor.Id());
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  return monitor.WaitForExit(timeoutMs);
}

// STILL_ACTIVE doubles as the result when the program did not start or did not end in time.
DWORD MonitorTest::Vmousectl(const std::string& arguments) {
  ChildProcess control(folder.File("vmousectl.exe"), arguments, folder.Path());
  if (!control.Started() || !control.WaitForExit(kBoundMs)) return STILL_ACTIVE;
  return control.ExitCode();
}

bool MonitorTest::WaitForCompanionStart(const Companion& companion, DWORD timeoutMs) {
  return WaitFor([&] { return folder.LogOf(companion).Started(); }, timeoutMs);
}

}  // namespace e2e
