// The monitor's hidden window and the companions started with it, with and
// without the mouse.
#include "MonitorTest.h"

namespace e2e {
namespace {

class MonitorWindow : public MonitorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    folder.SetMousePresent(GetParam());
  }
};

TEST_P(MonitorWindow, IsAHiddenToolWindowOfItsOwnProcess) {
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr) << "no window titled " << kMonitorTitle;
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_NE(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_POPUP, 0u);
  EXPECT_EQ(GetParent(window), nullptr);
}

TEST_P(MonitorWindow, StartsTheOsdProgramAndBothAppletsButNotTheCustomizer) {
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  for (const Companion& companion : kStartedCompanions) {
    EXPECT_TRUE(WaitForCompanionStart(companion)) << companion.program << " was not started";
    EXPECT_NE(FindWindowA(nullptr, companion.title), nullptr) << companion.title;
  }
  EXPECT_FALSE(folder.LogOf(kCustomizer).Started()) << "the customizer was opened";
}

// Another program holds the name of the settings block's lock: the window's
// creation is refused, its shutdown runs on what start-up made, and the
// process ends by itself without connecting to the mouse.
TEST_F(MonitorTest, ARefusedWindowEndsTheProcess) {
  folder.SetMousePresent(true);
  HANDLE lock = CreateMutexA(nullptr, FALSE, kSharedMutex);
  ASSERT_NE(lock, nullptr);
  ChildProcess& monitor = StartMonitor();
  EXPECT_TRUE(monitor.WaitForExit(kBoundMs)) << "the monitor is still running";
  EXPECT_EQ(FindWindowOfProcess(kMonitorTitle, monitor.Id()), nullptr);
  EXPECT_EQ(folder.MouseLog().Find("Open_DevMonitor"), -1) << folder.MouseLog().Text();
  CloseHandle(lock);
}

INSTANTIATE_TEST_SUITE_P(, MonitorWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MousePresent" : "MouseAbsent";
                         });

}  // namespace
}  // namespace e2e
