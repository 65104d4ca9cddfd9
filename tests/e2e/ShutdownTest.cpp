// WM_CLOSE, or a WM_QUIT that another program posts to the monitor's window
// or thread, ends the monitor: the driver library is closed after its last
// write, the companions are asked to close, the single-instance mutex is
// released so that a new monitor can start, and the exit code is the one the
// message loop ended with.
#include <iostream>

#include "ExpectedBlock.h"
#include "ExpectedUpload.h"
#include "MonitorTest.h"
#include "SharedSection.h"

namespace e2e {
namespace {

enum class Ending { kClose, kCloseSent, kQuitToWindow, kQuitToThread };

struct ShutdownCase {
  const char* name;
  bool mousePresent;
  // The command (SetFeature) after which the monitor is ended; empty: at once.
  Bytes closeAfter;
  Ending ending;
  DWORD exitCode;  // WM_QUIT carries it in wParam
};

const ShutdownCase kShutdowns[] = {
    {"MouseAbsent", false, {}, Ending::kClose, 0},
    {"DuringTheFirstUpload", true, kStartCommand, Ending::kClose, 0},
    {"AfterTheFirstUpload", true, kActiveProfileCommand, Ending::kClose, 0},
    {"QuitToTheWindowDuringTheFirstUpload", true, kStartCommand, Ending::kQuitToWindow, 7},
    {"QuitToTheThreadAfterTheFirstUpload", true, kActiveProfileCommand, Ending::kQuitToThread, 3},
    {"QuitToTheWindowWithoutTheMouse", false, {}, Ending::kQuitToWindow, 0},
    {"CloseSentFromAnotherProcessDuringTheFirstUpload", true, kStartCommand, Ending::kCloseSent, 0},
};

// Ends the monitor as the case says; true when the process then ends within
// the bound.
bool EndMonitor(ChildProcess& monitor, HWND window, const ShutdownCase& c) {
  switch (c.ending) {
    case Ending::kClose:
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case Ending::kCloseSent: {
      DWORD_PTR result = 0;
      SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &result);
      break;
    }
    case Ending::kQuitToWindow:
      PostMessageA(window, WM_QUIT, c.exitCode, 0);
      break;
    case Ending::kQuitToThread:
      PostThreadMessageA(GetWindowThreadProcessId(window, nullptr), WM_QUIT, c.exitCode, 0);
      break;
  }
  return monitor.WaitForExit(10000);
}

void PrintTo(const ShutdownCase& c, std::ostream* out) { *out << c.name; }

class Shutdown : public MonitorTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(Shutdown, ClosesTheDriverAfterItsLastWriteAndReleasesTheInstance) {
  folder.SetMousePresent(GetParam().mousePresent);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  for (const Companion& companion : kStartedCompanions) {
    ASSERT_TRUE(WaitForCompanionStart(companion)) << companion.program;
  }
  if (!GetParam().closeAfter.empty()) {
    ASSERT_TRUE(WaitFor(
        [&] { return folder.MouseLog().FindWrite("SetFeature", GetParam().closeAfter) >= 0; },
        15000))
        << folder.MouseLog().Text();
  }

  ASSERT_TRUE(EndMonitor(monitor, window, GetParam())) << "the monitor did not end";
  EXPECT_EQ(monitor.ExitCode(), GetParam().exitCode);

  const VirtualMouseLog log = folder.MouseLog();
  ASSERT_TRUE(CallsInOrder(log, {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}));
  EXPECT_GT(log.Find("Close_FeatureDevice"), log.LastWrite()) << log.Text();
  // The monitor posts WM_CLOSE to the companions, so each may log it after the
  // monitor has ended.
  for (const Companion& companion : kStartedCompanions) {
    EXPECT_TRUE(WaitFor([&] { return folder.LogOf(companion).Received(WM_CLOSE); }))
        << companion.program;
  }

  HANDLE instance = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex);
  EXPECT_EQ(instance, nullptr) << kInstanceMutex << " still exists";
  if (instance != nullptr) CloseHandle(instance);
  ChildProcess& next = StartMonitor();
  EXPECT_NE(WaitForMonitorWindow(next), nullptr) << "a new monitor did not start";
}

INSTANTIATE_TEST_SUITE_P(, Shutdown, ::testing::ValuesIn(kShutdowns),
                         [](const ::testing::TestParamInfo<ShutdownCase>& info) {
                           return info.param.name;
                         });

// Uploads queued behind the running one when the monitor is closed (an
// apply of the customizer, an arrival) are not started: the running one
// ends at its next stop check, and the monitor ends with the device closed
// after the last write, well within the bound that shutdown gives a healthy
// upload, which three queued uploads of macros would outlast.
TEST_F(MonitorTest, UploadsQueuedAtTheCloseAreNotStarted) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      WaitFor([&] { return folder.MouseLog().FindWrite("SetFeature", {0x02}) >= 0; }, 15000))
      << folder.MouseLog().Text();

  // Four macro buttons in every profile, and every profile pending: each
  // apply is then an upload of about 5 s, with a stop check every second.
  Bytes block;
  std::string error;
  ASSERT_TRUE(ReadSharedSection(&block, &error)) << error;
  for (int profile = 0; profile < layout::kProfileCount; ++profile) {
    for (int button = 0; button < 4; ++button) {
      const ButtonRecord macro = ButtonRecord(button, 16).Repeat(1).Action(0, 0x04, 1, 20);
      std::copy(macro.bytes().begin(), macro.bytes().end(),
                block.begin() + static_cast<std::ptrdiff_t>(layout::Button(profile, button)));
    }
  }
  for (std::size_t i = 0; i < layout::kProfileCount * 15; ++i) {
    PutInt32(block, layout::kPendingUpload + 4 * i, 1);
  }
  ASSERT_TRUE(WriteSharedSection(block, &error)) << error;
  const int before = static_cast<int>(folder.MouseLog().Calls().size());
  for (int i = 0; i < 3; ++i) PostMessageA(window, 1224, 0, 0);
  ASSERT_TRUE(WaitFor([&] {
    return folder.MouseLog().FindWrite("SetFeature", kStartCommand, before) >= 0;
  })) << folder.MouseLog().Text();

  const ULONGLONG closed = GetTickCount64();
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(monitor.WaitForExit(30000)) << "the monitor did not end";
  std::cout << "ended " << GetTickCount64() - closed << " ms after WM_CLOSE" << std::endl;

  const VirtualMouseLog log = folder.MouseLog();
  int starts = 0;
  for (int at = log.FindWrite("SetFeature", kStartCommand, before); at >= 0;
       at = log.FindWrite("SetFeature", kStartCommand, at + 1)) {
    ++starts;
  }
  EXPECT_EQ(starts, 1) << "uploads started after the one that ran at the close\n" << log.Text();
  ASSERT_TRUE(CallsInOrder(log, {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}));
  EXPECT_GT(log.Find("Close_FeatureDevice"), log.LastWrite()) << log.Text();
}

// A driver write that never returns (the virtual mouse's fault modes hang
// and hang locked) does not keep the monitor alive: WM_CLOSE still ends it,
// with the single instance released. The library, one of whose calls never
// returned, is not called again: one that guards its calls with a lock (the
// locked mode) would otherwise hold the monitor's window thread for good.
TEST_F(MonitorTest, AHungDriverWriteDoesNotStopWmCloseFromEndingTheMonitor) {
  for (const std::string mode : {"hang", "hang locked"}) {
    SCOPED_TRACE(mode);
    folder.SetMousePresent(false);
    ChildProcess& monitor = StartMonitor();
    HWND window = WaitForMonitorWindow(monitor);
    ASSERT_NE(window, nullptr);
    const int from = static_cast<int>(folder.MouseLog().Calls().size());
    ASSERT_EQ(Vmousectl("fault " + mode), 0u);
    ASSERT_TRUE(
        WaitFor([&] { return folder.MouseLog().FindLine("Inject fault " + mode, from) >= 0; }));
    ASSERT_EQ(Vmousectl("arrive"), 0u);
    ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().Find("Hang") >= 0; }, 10000))
        << folder.MouseLog().Text();

    const ULONGLONG closed = GetTickCount64();
    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(monitor.WaitForExit(20000)) << "the monitor still runs 20 s after WM_CLOSE";
    std::cout << mode << ": ended " << GetTickCount64() - closed << " ms after WM_CLOSE"
              << std::endl;
    EXPECT_EQ(monitor.ExitCode(), 0u);
    const VirtualMouseLog log = folder.MouseLog();
    const int hang = log.Find("Hang");
    ASSERT_GE(hang, 0) << log.Text();
    for (const char* close : {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}) {
      EXPECT_LT(log.Find(close, hang), 0) << close << " after the hung write\n" << log.Text();
    }
    HANDLE instance = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex);
    EXPECT_EQ(instance, nullptr) << kInstanceMutex << " still exists";
    if (instance != nullptr) CloseHandle(instance);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace e2e
