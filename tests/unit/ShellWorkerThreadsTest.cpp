// The worker threads with real threads: queue order, the stop flag and the
// connection check of SettingsThread.
#include <atomic>

#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

class WorkerThreadsTest : public MonitorTest {
 protected:
  void SetUp() override {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
    customizer = world.windows.AddForeignWindow(names::kCustomizerTitle);
    Start();
  }

  // Holds SettingsThread inside its first command 4 (the CPI levels) until
  // `release` says so.
  void HoldUploadAtCpiLevels(std::function<bool()> release) {
    driver.onSetFeature = [this, release](const unsigned char* bytes) {
      if (bytes[0] == 0x04 && !held_.exchange(true)) {
        holding_ = true;
        while (!release()) std::this_thread::yield();
        holding_ = false;
      }
    };
  }
  bool Holding() const { return holding_; }

  std::size_t Count(const std::string& prefix) { return LinesStartingWith(prefix).size(); }

  plat::WindowHandle customizer = 0;
  std::atomic<bool> held_{false};
  std::atomic<bool> holding_{false};
};

TEST_F(WorkerThreadsTest, ShutdownStopsTheRunningUploadAndRunsTheQueuedOneBeforeClosing) {
  HoldUploadAtCpiLevels([this] { return app->Process().UploadStopRequested == 1; });
  world.windows.AdvanceTime(200);  // the first full upload starts
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  Send(msg::kCustomizerApplyAll, 0, 0);  // queued behind it
  world.windows.DestroyFrame(Handle());

  const auto lines = LinesStartingWith("Driver");
  const auto at = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  // Each request begins with command 1; the first stopped after its command 4
  // in progress, the second ran in full and answered the customizer.
  const std::string start = "Driver SetFeature 01 88 00 00 00 00 00 76";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), start), 2);
  const auto first = std::find(lines.begin(), lines.end(), start);
  const auto second = std::find(first + 1, lines.end(), start);
  ASSERT_NE(second, lines.end());
  EXPECT_EQ(*(second - 1), "Driver SetFeature 04 01 03 00 00 00 00 F7");
  EXPECT_LT(at(ActiveProfileCommand(0)), at("Driver Close_FeatureDevice"));
  EXPECT_EQ(lines.back(), "Driver Close_DevMonitor");
  EXPECT_EQ(Count("Trace Thread Send Enable OK/Apply Button"), 1u);
}

TEST_F(WorkerThreadsTest, AnApplyDuringAFullUploadRunsAfterIt) {
  std::atomic<bool> applied{false};
  HoldUploadAtCpiLevels([&applied] { return applied.load(); });
  world.windows.AdvanceTime(200);
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  Send(msg::kCustomizerApplyAll, 0, 0);
  applied = true;
  ASSERT_TRUE(WaitForLine("Trace Thread Send Enable OK/Apply Button"));
  const auto lines = LinesStartingWith("Driver SetFeature 02");
  EXPECT_EQ(lines.size(), 2u);  // both uploads end with command 2
  EXPECT_EQ(world.windows.ReceivedBy(customizer).back().message, msg::kApplyDone);
}

TEST_F(WorkerThreadsTest, ARequestQueuedBeforeARemovalIsDropped) {
  std::atomic<bool> removed{false};
  HoldUploadAtCpiLevels([&removed] { return removed.load(); });
  world.windows.AdvanceTime(200);
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  Send(msg::kCustomizerApplyAll, 0, 0);
  Send(msg::kDeviceArrival, 0, 0);  // removal: the running upload is asked to stop
  removed = true;
  ASSERT_TRUE(WaitUntil([this] { return app->Process().UploadRunning == 0; }));
  // The command 4 in progress was the last: the next check saw the request.
  EXPECT_EQ(LinesStartingWith("Driver SetFeature 04"),
            std::vector<std::string>{"Driver SetFeature 04 01 03 00 00 00 00 F7"});
  EXPECT_TRUE(LinesStartingWith("Driver SetFeature 0C").empty());
  world.windows.DestroyFrame(Handle());  // joins SettingsThread
  EXPECT_EQ(Count("Driver SetFeature 01"), 1u);
  EXPECT_EQ(Count("Trace Thread Send"), 0u);
  for (const auto& m : world.windows.ReceivedBy(customizer)) EXPECT_NE(m.message, msg::kApplyDone);
}

}  // namespace
}  // namespace monitor_test
