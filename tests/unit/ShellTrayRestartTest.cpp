// The tray icon when the shell restarts, is not there yet, or is busy: the
// shell's "TaskbarCreated" broadcast and the tries of an add that timed out.
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

class TrayRestartTest : public MonitorTest {
 protected:
  // Runs before the test body, so the settings file is there by the time Start reads it.
  void SetUp() override { WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n"); }

  // The shell broadcasts that its task bar was created anew.
  void Broadcast() { Send(world.windows.RegisterMessage(names::kTaskbarCreated), 0, 0); }

  // Code 0 is an add; the removal at shutdown has code 2 and isn't counted.
  std::vector<std::string> Adds() { return LinesStartingWith("NotifyIcon 0 "); }

  bool IconShown() { return world.shell.IconShown(Handle(), 102); }
};

TEST_F(TrayRestartTest, AfterTheShellRestartedTheIconComesBackWithTheSameRecord) {
  Start();
  // Whole lines are kept, so the later comparison covers id, flags, message, window, picture
  // number and tip together.
  const std::vector<std::string> atStart = Adds();
  ASSERT_EQ(atStart.size(), 1u);
  world.shell.RestartShell();
  world.log.Clear();
  Broadcast();
  ExpectSequence(Adds(), atStart);
  EXPECT_TRUE(LinesStartingWith("SmallFileIcon").empty());  // the same picture, not a new one
  EXPECT_TRUE(IconShown());
}

// present and arrivals together give the connection state at the broadcast, and the last one to
// change it counts. BackAfterARemoval starts with 1, goes away with 0 and returns with 1, so the
// icon is expected.
struct ConnectionCase {
  const char* name;
  int present;                         // at start-up
  std::vector<plat::WParam> arrivals;  // 1326 messages before the broadcast
  bool icon;
};

void PrintTo(const ConnectionCase& c, std::ostream* out) { *out << c.name; }

class TrayRestartByConnectionTest : public TrayRestartTest,
                                    public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(TrayRestartByConnectionTest, TheIconComesBackOnlyWhileTheMouseIsConnected) {
  driver.present = GetParam().present;
  Start();
  // An arrival message with 0 reports that the mouse has gone, and one with 1 that it is there.
  for (plat::WParam kind : GetParam().arrivals) Send(msg::kDeviceArrival, kind, 0);
  world.shell.RestartShell();
  // Arrivals can add or remove the icon themselves, so the record is cleared after them and only
  // the broadcast's add is counted.
  world.log.Clear();
  Broadcast();
  EXPECT_EQ(Adds().size(), GetParam().icon ? 1u : 0u);
  EXPECT_EQ(IconShown(), GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(, TrayRestartByConnectionTest,
                         ::testing::Values(ConnectionCase{"NeverFound", 0, {}, false},
                                           ConnectionCase{"Removed", 1, {0}, false},
                                           ConnectionCase{"ArrivedAfterStart", 0, {1}, true},
                                           ConnectionCase{"BackAfterARemoval", 1, {0, 1}, true}),
                         [](const ::testing::TestParamInfo<ConnectionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TrayRestartTest, AMonitorStartedBeforeTheTrayGetsItsIconWithTheBroadcast) {
  // A plain failure and a time-out are treated differently: this one gets a single try, while a
  // time-out is tried again, as the next test shows.
  world.shell.FailNotifyIcon(true);  // no shell yet
  Start();
  const std::vector<std::string> failed = Adds();
  ASSERT_EQ(failed.size(), 1u);  // not tried again: nothing answers
  EXPECT_FALSE(IconShown());
  world.shell.FailNotifyIcon(false);
  world.log.Clear();
  Broadcast();
  // The first add failed, yet the broadcast repeats the same record, picture number included. The
  // monitor therefore remembers that it wants the icon even when the shell refused it.
  ExpectSequence(Adds(), failed);
  EXPECT_TRUE(IconShown());
}

// Checks the tries through a complete monitor, where ShellTrayIconTest.cpp checks them on the icon
// part alone.
TEST_F(TrayRestartTest, AnAddThatTimesOutIsTriedAFewTimes) {
  struct Case {
    const char* name;
    int timeOuts;
    std::size_t adds;
    bool icon;
  };
  for (const Case& c : {Case{"one time-out", 1, 2, true}, Case{"three time-outs", 3, 4, true},
                        Case{"a shell that never answers", 100, 4, false}}) {
    SCOPED_TRACE(c.name);
    plat::PortablePlatform other;
    other.process.SetModuleFileName(folder + "monitor.exe");
    other.libraries.AddModule(folder + "hiddriver.dll", driver.Symbols());
    other.libraries.AddModule(folder + "lan.dll", {}, lanTexts);
    // Must come before InitInstance, which makes the add and all its further tries before it
    // returns.
    other.shell.TimeOutNotifyIcon(c.timeOuts);
    CMonitorApp monitor(other.platform, kVendorId, kProductId);
    monitor.InitInstance();
    const plat::WindowHandle window = monitor.Window()->Handle();

    std::vector<std::string> tries;
    for (const std::string& line : other.log.Lines()) {
      // Matches a sleep of any length, so a wait other than 250 ms would also be collected and
      // make the comparison fail.
      if (line.rfind("NotifyIcon 0 ", 0) == 0 || line.rfind("Sleep", 0) == 0) tries.push_back(line);
    }
    // Guards tries.front() in the loop below, which needs at least one entry.
    ASSERT_FALSE(tries.empty());
    std::vector<std::string> expected;
    // Builds add, wait, add and so on, without a wait before the first or after the last: 4 adds
    // give 7 lines. Each add is a copy of the first, so the tries must be identical.
    for (std::size_t i = 0; i < c.adds; ++i) {
      if (i > 0) expected.push_back("Sleep 250");
      expected.push_back(tries.front());
    }
    ExpectSequence(tries, expected);
    EXPECT_EQ(other.shell.IconShown(window, 102), c.icon);
    // The shell answers again before the shutdown, so removing the icon doesn't run into the
    // remaining time-outs.
    other.shell.TimeOutNotifyIcon(0);
    // The window goes first and the process's part follows, the same order as in a normal
    // shutdown.
    other.windows.DestroyFrame(window);
    monitor.ExitInstance();
  }
}

}  // namespace
}  // namespace monitor_test
