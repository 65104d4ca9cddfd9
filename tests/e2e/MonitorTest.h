// The fixture of the end-to-end tests: a fresh program folder per test, the
// monitor processes a test starts, and a tear-down that ends them and every
// companion stand-in they started, whatever state the test left.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Names.h"
#include "Processes.h"
#include "ProgramFolder.h"
#include "Wait.h"

namespace e2e {

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the folder's monitor.exe with this command-line text. The working
  // folder is not the program folder: the monitor must find its files itself.
  ChildProcess& StartMonitor(const std::string& arguments = "");
  // The monitor window of that process once it exists and has connected to
  // the driver library (Open_ReportDevice logged after Open_DevMonitor with
  // this window), that is once start-up has set the window's style and found
  // the mouse or not; null when that does not happen within the bound.
  HWND WaitForMonitorWindow(const ChildProcess& monitor, DWORD timeoutMs = kBoundMs);
  // The same for a monitor process that someone else started.
  HWND WaitForMonitorWindow(DWORD processId, DWORD timeoutMs = kBoundMs);
  // Posts WM_CLOSE to the monitor's window; true when the process then ends
  // within the bound.
  bool CloseMonitor(ChildProcess& monitor, DWORD timeoutMs = 10000);
  // Runs vmousectl.exe of the folder with these arguments; its exit code.
  DWORD Vmousectl(const std::string& arguments);
  bool WaitForCompanionStart(const Companion& companion, DWORD timeoutMs = kBoundMs);

  ProgramFolder folder;

 private:
  std::vector<std::unique_ptr<ChildProcess>> monitors_;
};

}  // namespace e2e
