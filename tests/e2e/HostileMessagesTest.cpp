// Any program can post or send the monitor's window whatever it likes. The
// messages that only the system makes (creation, destruction, timer ticks
// with a callback address) do nothing when they come from elsewhere, and
// every message of the window's map takes edge values without harm: the
// monitor runs on, changes no profile file, and ends once, in order.
#include <windows.h>

#include <vector>

#include "Files.h"
#include "MonitorTest.h"
#include "Notices.h"

namespace e2e {
namespace {

// An address that is no code of the monitor's.
constexpr LPARAM kForeignAddress = 0x12345678;

const WPARAM kEdgeValues[] = {0, 1, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &result) != 0;
}

class HostileMessages : public MonitorTest {};

TEST_F(HostileMessages, AreHarmlessWhateverTheyCarry) {
  folder.SetMousePresent(true);
  CreateDirectoryA(folder.File("config").c_str(), nullptr);
  const std::string profile = "[Setting]\r\nProFileName=Mine\r\nCpiStep=2\r\n";
  ASSERT_TRUE(WriteFileText(folder.File("config\\Default0.gmp"), profile));
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().FindWrite("SetFeature", {0x02}) >= 0; }));

  // Only the system's own: posted, and sent from this other process.
  for (UINT message : {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}) {
    PostMessageA(window, message, 0, kForeignAddress);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, 0, kForeignAddress, SMTO_NORMAL, kBoundMs, &result);
  }
  for (WPARAM id : {101, 102, 500, 502, 7}) PostMessageA(window, WM_TIMER, id, kForeignAddress);
  ASSERT_TRUE(Answers(window));

  // Every row of the message map (the exit command, the end of the session
  // and the device messages aside, which change the monitor's state by
  // design) with edge values.
  const UINT kMessages[] = {WM_TIMER, 1224, 1226, 1227, 1274, kTrayNotification};
  for (UINT message : kMessages) {
    for (WPARAM wParam : kEdgeValues) {
      for (WPARAM lParam : kEdgeValues) {
        if (message == kTrayNotification && lParam == WM_RBUTTONDOWN) continue;  // a menu
        PostMessageA(window, message, wParam, static_cast<LPARAM>(lParam));
      }
    }
  }
  for (DWORD size : {0u, 150u, 151u, 152u, 4096u}) {
    std::vector<char> bytes(size, '\xFF');
    COPYDATASTRUCT data = {~ULONG_PTR{0}, size, size != 0 ? bytes.data() : nullptr};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                        kBoundMs, &result);
  }
  ASSERT_TRUE(Answers(window));
  EXPECT_TRUE(monitor.Running());
  EXPECT_EQ(FindWindowOfProcess(kMonitorTitle, monitor.Id()), window);

  ASSERT_TRUE(CloseMonitor(monitor));
  EXPECT_EQ(monitor.ExitCode(), 0u);
  const VirtualMouseLog log = folder.MouseLog();
  // Started once, ended once.
  EXPECT_EQ(log.Find("Open_DevMonitor", log.Find("Open_DevMonitor") + 1), -1) << log.Text();
  EXPECT_EQ(log.Find("Close_DevMonitor", log.Find("Close_DevMonitor") + 1), -1) << log.Text();
  EXPECT_TRUE(CallsInOrder(log, {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}));
  EXPECT_EQ(ReadFileText(folder.File("config\\Default0.gmp")), profile);
}

// Creation messages sent with a well-formed CREATESTRUCT, which the system
// carries over to the monitor's process: no handler runs again (the default
// handling would answer WM_NCCREATE with 1, a second start-up would refuse
// with -1, the settings block's lock being taken).
TEST_F(HostileMessages, SentCreationMessagesStartNothingAgain) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  char name[] = "QMX Driver Monitor";
  CREATESTRUCTA creation = {};
  creation.lpszName = name;
  creation.lpszClass = name;
  creation.style = static_cast<LONG>(WS_POPUP);
  for (UINT message : {WM_NCCREATE, WM_CREATE}) {
    DWORD_PTR result = 0x5A5A;
    ASSERT_NE(SendMessageTimeoutA(window, message, 0, reinterpret_cast<LPARAM>(&creation),
                                  SMTO_NORMAL, kBoundMs, &result),
              0u)
        << message;
    EXPECT_EQ(result, 0u) << message;
  }
  ASSERT_TRUE(Answers(window));
  EXPECT_TRUE(monitor.Running());
  ASSERT_TRUE(CloseMonitor(monitor));
  EXPECT_EQ(monitor.ExitCode(), 0u);
  const VirtualMouseLog log = folder.MouseLog();
  EXPECT_EQ(log.Find("Close_DevMonitor", log.Find("Close_DevMonitor") + 1), -1) << log.Text();
}

// A library of the process (here the driver library) may set a timer of its
// own with a callback: it ticks. A forged tick addressed to the monitor's
// window is dropped even when it carries the address of that callback, which
// the system would call.
TEST_F(HostileMessages, DoNotStopTheTimersOfALibraryOfTheProcess) {
  folder.SetMousePresent(true);
  ASSERT_TRUE(WriteFileText(folder.File("vmouse_timer"), ""));
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(WaitFor([&] { return folder.MouseLog().FindLine("Library timer ticked") >= 0; }))
      << folder.MouseLog().Text();
  const std::uintptr_t callback = folder.MouseLog().LibraryTimerCallback();
  ASSERT_NE(callback, 0u) << folder.MouseLog().Text();
  for (WPARAM id : {1, 500}) PostMessageA(window, WM_TIMER, id, static_cast<LPARAM>(callback));
  Sleep(500);  // the loop takes the posts (a sent message would overtake them)
  ASSERT_TRUE(Answers(window));
  EXPECT_EQ(folder.MouseLog().FindLine("Library timer called for window"), -1)
      << folder.MouseLog().Text();
  EXPECT_TRUE(monitor.Running());
  ASSERT_TRUE(CloseMonitor(monitor));
  EXPECT_EQ(monitor.ExitCode(), 0u);
}

}  // namespace
}  // namespace e2e
