// Logoff and system shutdown: WM_QUERYENDSESSION and WM_ENDSESSION, handled
// on the window thread while a macro holds keys on the macro thread.
#include <atomic>

#include "tests/unit/MacroCodes.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

class SessionEndTest : public MonitorTest {
 protected:
  void SetUp() override {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
    Start();
    world.windows.AdvanceTime(200);
    ASSERT_TRUE(WaitForLine(ActiveProfileCommand(0)));
  }

  // Button 3 plays A down, the left button down with a long wait, B down.
  void GiveButton3AMacro() {
    GiveFirstProfileAMacro(
        2, {{kKeyA, kPress, 10}, {kLeftButton, kPress, kLongWaitMs}, {kKeyB, kPress, 10}});
  }

  // Presses button 3 and holds the macro thread in the long wait until the
  // test lets it go on; the monitor's time runs on meanwhile.
  void PlayUntilTheLongWait() {
    world.input.SetWaitHook([this](std::uint32_t ms, std::uint64_t) {
      if (ms < kLongWaitMs - 10) return;  // the sleep of the long wait
      inLongWait_ = true;
      while (!goOn_) {
        world.clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      inLongWait_ = false;
    });
    Send(msg::kDeviceEvent, 0x4000, 3);
    ASSERT_TRUE(WaitUntil([this] { return inLongWait_.load(); }));
  }

  plat::LResult Handle(std::uint32_t message, plat::WParam wParam) {
    return Window().WindowProc(message, wParam, 0);
  }

  std::atomic<bool> inLongWait_{false};
  std::atomic<bool> goOn_{false};
  std::atomic<bool> uploadHeld_{false};
  std::vector<std::string> inputAtTheStop_;  // SettingsThread's, until it is joined
};

TEST_F(SessionEndTest, TheMonitorNeverHoldsUpTheEndOfTheSession) {
  world.log.Clear();
  EXPECT_EQ(Handle(msg::kQueryEndSession, 0), 1);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SessionEndTest, EndingSessionReleasesHeldKeysClosesTheDriverAndRemovesTheIcon) {
  GiveButton3AMacro();
  PlayUntilTheLongWait();
  world.log.Clear();
  const std::string window = std::to_string(Window().Handle());
  const std::string settingsThread = std::to_string(app->Window()->Uploads().ThreadId());

  EXPECT_EQ(Handle(msg::kEndSession, 1), 0);
  // Done before the handler returned: the held keys released, newest first.
  EXPECT_EQ(world.input.Lines(),
            (std::vector<std::string>{"resolution raise", "key 41 1E 0", "waitus 10000",
                                      "mouse 2 0", "waitus 5000000", "mouse 4 0", "key 41 1E 2"}));
  ExpectSequence(Lines(),
                 {
                     "PostThread " + settingsThread + " 18 0 0",
                     "JoinThread " + std::to_string(UploadWorker::kStopBoundMs),
                     "CloseThread",
                     "Driver Close_FeatureDevice",
                     "Driver Close_ReportDevice",
                     "Driver Close_DevMonitor",
                     "FreeLibrary " + folder + "hiddriver.dll",
                     "NotifyIcon 2 id=102 flags=0 msg=1036 window=" + window + " icon=0 tip=",
                     "DestroyIcon 524289",
                     // The rest of the shutdown, after the handler.
                     "Post \"QMX Driver Monitor\" 16 0 0",
                 });

  // A shell that restarts now (its broadcast is sent, so it comes before the
  // posted close) does not bring the icon back.
  world.log.Clear();
  Handle(world.windows.RegisterMessage(names::kTaskbarCreated), 0);
  EXPECT_TRUE(LinesStartingWith("NotifyIcon").empty());

  // The macro, let go, presses nothing more; the posted close ends the rest
  // and the monitor's window, so that the process ends.
  goOn_ = true;
  ASSERT_TRUE(WaitUntil([this] { return world.input.Lines().back() == "resolution restore"; }));
  const std::vector<std::string> played = world.input.Lines();
  EXPECT_EQ(std::find(played.begin(), played.end(), "key 42 30 0"), played.end());
  world.log.Clear();
  world.windows.Pump();
  EXPECT_EQ(Window().Handle(), 0u);
  EXPECT_TRUE(LinesStartingWith("Driver").empty());
  EXPECT_TRUE(LinesStartingWith("NotifyIcon").empty());
  EXPECT_EQ(LinesStartingWith("FreeLibrary").size(), 1u);  // lan.dll
  EXPECT_EQ(LinesStartingWith("JoinThread " + std::to_string(MacroWorker::kStopBoundMs)).size(),
            1u);
  EXPECT_FALSE(LinesStartingWith("Unmap").empty());  // the shared section
}

TEST_F(SessionEndTest, ACancelledEndOfTheSessionChangesNothing) {
  GiveButton3AMacro();
  PlayUntilTheLongWait();
  world.log.Clear();
  EXPECT_EQ(Handle(msg::kEndSession, 0), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(world.input.Lines().back(), "waitus 5000000");
  EXPECT_TRUE(world.shell.IconShown(Window().Handle(), 102));

  // The macro plays on, and the mouse is still served.
  goOn_ = true;
  ASSERT_TRUE(WaitUntil([this] { return world.input.Lines().back() == "resolution restore"; }));
  const std::vector<std::string> played = world.input.Lines();
  EXPECT_NE(std::find(played.begin(), played.end(), "key 42 30 0"), played.end());
  Send(msg::kCustomizerApplyAll, 0, 0);
  EXPECT_TRUE(WaitForLine(ActiveProfileCommand(0)));
  EXPECT_TRUE(WaitForLine("Trace Thread Send Enable OK/Apply Button"));
}

// WM_CLOSE while a macro holds keys: they are released at once, and the
// shutdown does not wait out the macro's wait beyond its bound.
TEST_F(SessionEndTest, ClosingReleasesWhatAMacroHoldsAndDoesNotWaitOutItsWait) {
  const LetGoAtScopeEnd letGo(goOn_, inLongWait_);
  GiveButton3AMacro();
  PlayUntilTheLongWait();
  world.log.Clear();
  Send(msg::kClose, 0, 0);
  app->ExitInstance();

  EXPECT_EQ(world.input.Lines(),
            (std::vector<std::string>{"resolution raise", "key 41 1E 0", "waitus 10000",
                                      "mouse 2 0", "waitus 5000000", "mouse 4 0", "key 41 1E 2"}));
  const auto lines = Lines();
  const auto at = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto macroJoin = at("JoinThread " + std::to_string(MacroWorker::kStopBoundMs));
  ASSERT_LT(macroJoin, static_cast<std::ptrdiff_t>(lines.size()));
  EXPECT_LT(at("Driver Close_DevMonitor"), macroJoin);
  EXPECT_LT(macroJoin, at("ReleaseMutex Quillmarch_7214_Gaming_Mouse_Normal_Monitor"));
  ASSERT_NE(app->Window(), nullptr) << "the window object went while its macro thread ran in it";

  goOn_ = true;
  ASSERT_TRUE(WaitUntil([this] { return app->Window()->WorkerThreadsEnded(); }));
  const std::vector<std::string> played = world.input.Lines();
  EXPECT_EQ(std::find(played.begin(), played.end(), "key 42 30 0"), played.end());
}

// WM_CLOSE while a macro holds keys and an upload runs: the keys come up
// first, before the shutdown stops the upload and waits (up to its bound)
// for SettingsThread; the macro does not type on meanwhile.
TEST_F(SessionEndTest, ClosingReleasesWhatAMacroHoldsBeforeItWaitsForTheUpload) {
  const LetGoAtScopeEnd letGo(goOn_, inLongWait_);
  GiveButton3AMacro();
  PlayUntilTheLongWait();
  // The first upload has ended before the driver gets its hook.
  ASSERT_TRUE(WaitUntil([this] { return !app->Window()->Uploads().Running(); }));
  driver.onSetFeature = [this](const unsigned char* bytes) {
    if (bytes[0] != 0x04 || uploadHeld_.exchange(true)) return;
    WaitUntil([this] { return app->Window()->Uploads().StopRequested(); }, 60000);
    inputAtTheStop_ = world.input.Lines();
  };
  Send(msg::kCustomizerApplyAll, 0, 0);
  ASSERT_TRUE(WaitUntil([this] { return uploadHeld_.load(); }));
  Send(msg::kClose, 0, 0);  // joins SettingsThread, which has seen the stop

  ASSERT_GE(inputAtTheStop_.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(inputAtTheStop_.end() - 2, inputAtTheStop_.end()),
            (std::vector<std::string>{"mouse 4 0", "key 41 1E 2"}));
}

}  // namespace
}  // namespace monitor_test
