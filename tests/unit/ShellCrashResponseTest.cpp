// The monitor's part of the crash response: a crash while a macro holds keys
// releases them and removes the tray icon; once shutdown has begun, a crash
// no longer restarts the monitor.
#include <atomic>

#include "tests/unit/MacroCodes.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

constexpr std::uint8_t kLeftControl = 0xE0;
constexpr std::uint8_t kWaitOnly = 3;  // a mouse code with neither press nor release

class CrashResponseTest : public MonitorTest {
 protected:
  void SetUp() override {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
    Start();
    world.windows.AdvanceTime(200);
    ASSERT_TRUE(WaitForLine(ActiveProfileCommand(0)));
  }

  // Button 3 presses Ctrl and A, waits long, then presses B; the macro
  // thread is held in the long wait until the test lets it go on.
  void HoldCtrlAndA() {
    ASSERT_NO_FATAL_FAILURE(GiveFirstProfileAMacro(2, {{kLeftControl, kPress, 10},
                                                       {kKeyA, kPress, 10},
                                                       {kLeftButton, kWaitOnly, kLongWaitMs},
                                                       {kKeyB, kPress, 10}}));

    world.input.SetWaitHook([this](std::uint32_t ms, std::uint64_t) {
      if (ms < kLongWaitMs - 10) return;  // the sleep of the long wait
      inLongWait_ = true;
      while (!goOn_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Send(msg::kDeviceEvent, 0x4000, 3);
    ASSERT_TRUE(WaitUntil([this] { return inLongWait_.load(); }));
  }

  std::atomic<bool> inLongWait_{false};
  std::atomic<bool> goOn_{false};
};

TEST_F(CrashResponseTest, ACrashReleasesWhatTheMacroHoldsRemovesTheIconAndRestarts) {
  HoldCtrlAndA();
  world.log.Clear();
  const std::size_t sent = world.input.Lines().size();
  const std::string window = std::to_string(Window().Handle());

  EXPECT_TRUE(world.crash.Crash());
  const std::vector<std::string> input = world.input.Lines();
  EXPECT_EQ(std::vector<std::string>(input.begin() + static_cast<std::ptrdiff_t>(sent), input.end()),
            (std::vector<std::string>{"key 41 1E 2", "key 11 1D 2"}));
  EXPECT_FALSE(world.shell.IconShown(Window().Handle(), 102));
  // The delete alone: no icon handle is destroyed, nothing else is called.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"NotifyIcon 2 id=102 flags=0 msg=1036 window=" +
                                               window + " icon=0 tip="}));

  // The macro, let go, presses nothing more.
  goOn_ = true;
  ASSERT_TRUE(WaitUntil([this] { return world.input.Lines().back() == "resolution restore"; }));
  const std::vector<std::string> played = world.input.Lines();
  EXPECT_EQ(std::find(played.begin(), played.end(), "key 42 30 0"), played.end());
}

TEST_F(CrashResponseTest, ACrashWithTheMouseAbsentTouchesNoIcon) {
  Send(msg::kDeviceArrival, 0, 0);  // removal
  ASSERT_FALSE(world.shell.IconShown(Window().Handle(), 102));
  world.log.Clear();
  EXPECT_TRUE(world.crash.Crash());
  EXPECT_TRUE(LinesStartingWith("NotifyIcon").empty());
}

struct EndingCase {
  const char* what;
  std::uint32_t message;
  plat::WParam wParam;
  bool restarts;
  bool windowGoes;
};

class CrashWhileEndingTest : public CrashResponseTest,
                             public ::testing::WithParamInterface<EndingCase> {};

TEST_P(CrashWhileEndingTest, OnceTheMonitorIsAskedToEndACrashNoLongerRestartsIt) {
  const EndingCase& c = GetParam();
  Send(c.message, c.wParam, 0);
  EXPECT_EQ(world.crash.Crash(), c.restarts);
  // A window that went has nothing left for a crash to release.
  EXPECT_EQ(world.crash.Responder() == nullptr, c.windowGoes);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CrashWhileEndingTest,
    ::testing::Values(EndingCase{"CancelledSessionEnd", msg::kEndSession, 0, true, false},
                      EndingCase{"SessionEnd", msg::kEndSession, 1, false, true},
                      EndingCase{"TrayMenuExit", msg::kCommand, msg::kCommandExit, false, true},
                      EndingCase{"Close", msg::kClose, 0, false, true}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.what; });

}  // namespace
}  // namespace monitor_test
