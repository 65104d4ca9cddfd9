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
  std::atomic<bool> letGo_{false};  // what the test's hold waits for
};

// Requests queued behind the running one are not started once shutdown has
// stopped the uploads: each would run in full, past the bound of the join,
// with the device closed under it.
TEST_F(WorkerThreadsTest, ShutdownStopsTheRunningUploadAndStartsNoQueuedOne) {
  HoldUploadAtCpiLevels([this] { return app->Window()->Uploads().StopRequested(); });
  world.windows.AdvanceTime(200);  // the first full upload starts
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  Send(msg::kCustomizerApplyAll, 0, 0);  // queued behind it
  Send(msg::kCustomizerApplyAll, 0, 0);
  world.windows.DestroyFrame(Handle());

  // Each request begins with command 1: only the first began, and it stopped
  // after its command 4 in progress.
  const auto lines = LinesStartingWith("Driver");
  const std::string start = "Driver SetFeature 01 88 00 00 00 00 00 76";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), start), 1);
  EXPECT_TRUE(LinesStartingWith("Driver SetFeature 04 02").empty());
  EXPECT_TRUE(LinesStartingWith("JoinThread 0").empty());  // no give-up,
  EXPECT_TRUE(LinesStartingWith("EndProcess").empty());    // so an ordinary end
  EXPECT_FALSE(LinesStartingWith("FreeLibrary " + folder + "hiddriver.dll").empty());
  EXPECT_EQ(lines.back(), "Driver Close_DevMonitor");
  EXPECT_EQ(Count("Trace Thread Send Enable OK/Apply Button"), 0u);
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
  ASSERT_TRUE(WaitUntil([this] { return !app->Window()->Uploads().Running(); }));
  // The command 4 in progress was the last: the next check saw the request.
  EXPECT_EQ(LinesStartingWith("Driver SetFeature 04"),
            std::vector<std::string>{"Driver SetFeature 04 01 03 00 00 00 00 F7"});
  EXPECT_TRUE(LinesStartingWith("Driver SetFeature 0C").empty());
  world.windows.DestroyFrame(Handle());  // joins SettingsThread
  EXPECT_EQ(Count("Driver SetFeature 01"), 1u);
  EXPECT_EQ(Count("Trace Thread Send"), 0u);
  for (const auto& m : world.windows.ReceivedBy(customizer)) EXPECT_NE(m.message, msg::kApplyDone);
}

// Where SettingsThread is held while the window thread stops the upload.
enum class HeldAt {
  kTaken,         // it has just taken the request from its queue
  kFirstCommand,  // inside the upload's first SetFeature (command 1)
  kFirstPacket,   // inside the upload's first WriteUSB (the first settings block)
};
enum class StopBy { kRemoval, kClose };

struct StopCase {
  const char* name;
  HeldAt at;
  StopBy by;
  // The driver's writes from the upload's first one on; "..." stands for a
  // complete upload.
  std::vector<std::string> writes;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const std::string kCommand1 = "Driver SetFeature 01 88 00 00 00 00 00 76";

// Every moment at which a stop can meet the start of an upload request: the
// start (connection check, flags) is one step, so a stop lands either before
// it or after it. Before it, a removal or a close drops the request; after
// it, the upload ends at its next check.
const StopCase kStops[] = {
    {"RemovalWhenTaken", HeldAt::kTaken, StopBy::kRemoval, {}},
    {"CloseWhenTaken", HeldAt::kTaken, StopBy::kClose, {}},
    {"RemovalInCommand1",
     HeldAt::kFirstCommand,
     StopBy::kRemoval,
     {kCommand1, "Driver SetFeature 03 01"}},
    {"CloseInCommand1",
     HeldAt::kFirstCommand,
     StopBy::kClose,
     {kCommand1, "Driver SetFeature 03 01"}},
    {"RemovalInThePacket",
     HeldAt::kFirstPacket,
     StopBy::kRemoval,
     {kCommand1, "Driver SetFeature 03 01", "Driver SetFeature 03 02", "Driver SetFeature 03 03",
      "Driver SetFeature 03 04", "Driver SetFeature 04 01", "Driver SetFeature 04 02",
      "Driver SetFeature 04 03", "Driver SetFeature 04 04", "Driver SetFeature 0C 01",
      "Driver WriteUSB 64", "Driver WriteUSB 64"}},
};

class UploadStopTest : public WorkerThreadsTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  // Holds SettingsThread at the case's moment of the first upload request
  // until the window thread has asked the upload to stop.
  void HoldUntilStopped() {
    const auto hold = [this] {
      if (held_.exchange(true)) return;
      holding_ = true;
      WaitUntil([this] { return StopDone(); }, 60000);
      holding_ = false;
    };
    switch (GetParam().at) {
      case HeldAt::kTaken:
        world.threads.OnTake([hold](const plat::ThreadMessage& m) {
          if (m.message == msg::kUploadRequest) hold();
        });
        break;
      case HeldAt::kFirstCommand:
        driver.onSetFeature = [hold](const unsigned char*) { hold(); };
        break;
      case HeldAt::kFirstPacket:
        driver.onWriteUsb = hold;
        break;
    }
  }

  // The stop (UploadWorker::RequestStop) is behind the line that follows it
  // in each sequence: the removal's tray icon removal, the shutdown's
  // WM_QUIT to the thread.
  bool StopDone() const {
    const std::string after = GetParam().by == StopBy::kRemoval
                                  ? "NotifyIcon 2"
                                  : "PostThread " + settingsThread_ + " 18 0 0";
    for (const std::string& line : world.log.Lines()) {
      if (line.compare(0, after.size(), after) == 0) return true;
    }
    return false;
  }

  // The driver's writes of the upload, from its first one; a complete
  // upload, ended by command 2 before the closes, is given as "...".
  std::vector<std::string> UploadWrites() {
    std::vector<std::string> writes;
    bool complete = false;
    for (const std::string& line : LinesStartingWith("Driver")) {
      if (line.rfind("Driver SetFeature", 0) != 0 && line.rfind("Driver WriteUSB", 0) != 0) {
        continue;
      }
      if (line == ActiveProfileCommand(0)) complete = true;
      writes.push_back(line);
    }
    if (complete && !writes.empty() && writes.front() == kCommand1) return {"..."};
    return writes;
  }

  std::string settingsThread_;
};

TEST_P(UploadStopTest, AStopAroundTheStartOfARequestIsNeverLost) {
  settingsThread_ = std::to_string(app->Window()->Uploads().ThreadId());
  HoldUntilStopped();
  world.windows.AdvanceTime(200);  // timer 502: the first full upload
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  if (GetParam().by == StopBy::kRemoval) Send(msg::kDeviceArrival, 0, 0);
  world.windows.DestroyFrame(Handle());  // joins SettingsThread

  std::vector<std::string> writes = UploadWrites();
  // A prefix is enough for a command whose later bytes do not matter here.
  for (std::size_t i = 0; i < writes.size() && i < GetParam().writes.size(); ++i) {
    if (writes[i].rfind(GetParam().writes[i], 0) == 0) writes[i] = GetParam().writes[i];
  }
  ExpectSequence(writes, GetParam().writes);
  const auto lines = LinesStartingWith("Driver");
  EXPECT_EQ(lines.back(), "Driver Close_DevMonitor");
}

INSTANTIATE_TEST_SUITE_P(, UploadStopTest, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

// A stop that comes while SettingsThread is inside the start step (the
// connection found, the request not yet marked as running) waits for the
// step to end and then finds the request running: the upload ends at its
// first check instead of running in full.
class UploadStartStepTest : public WorkerThreadsTest,
                            public ::testing::WithParamInterface<StopBy> {};

TEST_P(UploadStartStepTest, AStopThatMeetsTheStartStepWaitsForItAndEndsTheUpload) {
  const LetGoAtScopeEnd letGo(letGo_, holding_);
  app->Window()->Uploads().InsideStart = [this] {
    if (held_.exchange(true)) return;
    holding_ = true;
    while (!letGo_) std::this_thread::yield();
    holding_ = false;
  };
  // The upload's first command waits (for a bound) until the stop has come,
  // so that its first check is sure to see it.
  driver.onSetFeature = [this](const unsigned char* bytes) {
    if (bytes[0] == 0x01) WaitUntil([this] { return app->Window()->Uploads().StopRequested(); });
  };
  world.windows.AdvanceTime(200);  // timer 502: the first full upload
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));

  // The window thread's stop, on a thread of its own since it is to wait.
  const bool removal = GetParam() == StopBy::kRemoval;
  const std::string settingsThread = std::to_string(app->Window()->Uploads().ThreadId());
  const plat::WindowHandle window = Handle();
  std::thread windowThread([this, removal, window] {
    if (removal) {
      world.windows.Post(window, msg::kDeviceArrival, 0, 0);
      world.windows.Pump();
    } else {
      world.windows.DestroyFrame(window);
    }
  });
  // The line that follows the stop in each sequence: the removal's tray
  // icon removal, the shutdown's WM_QUIT to the thread.
  const std::string afterStop = removal ? "NotifyIcon 2" : "PostThread " + settingsThread + " 18";
  const bool passedTheStop = WaitUntil(
      [&] {
        for (const std::string& line : world.log.Lines()) {
          if (line.rfind(afterStop, 0) == 0) return true;
        }
        return false;
      },
      300);
  letGo_ = true;
  windowThread.join();
  EXPECT_FALSE(passedTheStop) << "the stop did not wait for the start step";

  if (removal) world.windows.DestroyFrame(Handle());
  std::vector<std::string> writes;
  for (const std::string& line : LinesStartingWith("Driver SetFeature")) {
    writes.push_back(line.substr(0, std::string("Driver SetFeature 03 01").size()));
  }
  ExpectSequence(writes, {"Driver SetFeature 01 88", "Driver SetFeature 03 01"});
}

INSTANTIATE_TEST_SUITE_P(, UploadStartStepTest, ::testing::Values(StopBy::kRemoval, StopBy::kClose),
                         [](const ::testing::TestParamInfo<StopBy>& info) {
                           return std::string(info.param == StopBy::kRemoval ? "Removal" : "Close");
                         });

// A SetFeature that never returns: the virtual time runs on while it hangs,
// until the test lets it return.
TEST_F(WorkerThreadsTest, AHungDriverCallDoesNotKeepTheMonitorAlive) {
  const LetGoAtScopeEnd letGo(letGo_, holding_);
  driver.onSetFeature = [this](const unsigned char* bytes) {
    if (bytes[0] != 0x04 || held_.exchange(true)) return;
    holding_ = true;
    while (!letGo_) {
      world.clock.Advance(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    holding_ = false;
  };
  world.windows.AdvanceTime(200);
  ASSERT_TRUE(WaitUntil([this] { return Holding(); }));
  world.log.Clear();
  const plat::WindowHandle window = Handle();
  Send(msg::kClose, 0, 0);
  app->ExitInstance();

  // The shutdown went on after its bound and released the single instance,
  // then ended the process at once, since the thread still runs in it. The
  // library, one of whose calls never returned, is neither called again nor
  // unloaded.
  const auto lines = Lines();
  const auto at = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto join = at("JoinThread " + std::to_string(UploadWorker::kStopBoundMs));
  ASSERT_LT(join, static_cast<std::ptrdiff_t>(lines.size()));
  EXPECT_TRUE(LinesStartingWith("Driver").empty());
  EXPECT_TRUE(LinesStartingWith("FreeLibrary " + folder + "hiddriver.dll").empty());
  EXPECT_FALSE(world.shell.IconShown(window, 102));
  const auto released = at("ReleaseMutex Quillmarch_7214_Gaming_Mouse_Normal_Monitor");
  EXPECT_LT(join, released);
  EXPECT_EQ(lines.back(), "EndProcess 0");
  EXPECT_LT(released, at("EndProcess 0"));
  ASSERT_NE(app->Window(), nullptr) << "the window object went while its thread ran in it";

  // Once the call returns, the upload ends at its next check and the thread
  // ends; the window object can then go.
  letGo_ = true;
  ASSERT_TRUE(WaitUntil([this] { return app->Window()->WorkerThreadsEnded(); }));
  EXPECT_EQ(Count("Driver SetFeature 04 02"), 0u);
}

// Failed writes are not examined: the upload runs in full, the monitor runs
// on, and the next arrival uploads everything again.
TEST_F(WorkerThreadsTest, FailedWritesLeaveTheUploadWholeAndTheNextArrivalUploadsAll) {
  driver.writeResult = 0;
  world.windows.AdvanceTime(200);
  ASSERT_TRUE(WaitForLine(ActiveProfileCommand(0)));
  const auto failed = LinesStartingWith("Driver SetFeature");
  driver.writeResult = 1;
  Send(msg::kDeviceArrival, 0, 0);
  Send(msg::kDeviceArrival, 1, 0);
  ASSERT_TRUE(WaitUntil([this] { return Count(ActiveProfileCommand(0)) == 2; }));
  auto all = LinesStartingWith("Driver SetFeature");
  const std::vector<std::string> second(all.begin() + static_cast<std::ptrdiff_t>(failed.size()),
                                        all.end());
  ExpectSequence(second, failed);
  EXPECT_EQ(app->Process().DeviceState, kDeviceConnected);
}

}  // namespace
}  // namespace monitor_test
