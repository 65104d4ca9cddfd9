// SettingsThread's part on the portable fakes and the fake driver library
// alone, without a monitor window: a request and its notice, the stop of a
// running upload, and the give-up on a driver call that does not return.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/UploadWorker.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

// Waits in real time: SettingsThread is a real thread.
bool WaitUntil(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 5000 && !condition(); waited += 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

class RecordedNotices : public UploadNotices {
 public:
  void UploadApplied() override { ++applied; }
  void ActiveProfileSent() override { ++sent; }
  std::atomic<int> applied{0};
  std::atomic<int> sent{0};
};

class UploadWorkerTest : public ::testing::Test {
 protected:
  UploadWorkerTest() : driver(world.log) {
    world.libraries.AddModule("C:\\Mouse\\hiddriver.dll", driver.Symbols());
    working = std::make_shared<WorkingSet>(world.sync, world.ini, world.registry, world.pointer);
    working->SetCurrent(0);
    notices = std::make_shared<RecordedNotices>();
    uploads = std::make_shared<UploadWorker>(world.threads, world.clock, world.libraries, working,
                                             notices);
    uploads->LoadDriver("C:\\Mouse\\");
    uploads->Start(4096);
    uploads->SetConnected(uploads->Connect(0, kVendorId, kProductId));
  }

  ~UploadWorkerTest() override {
    letGo = true;
    if (uploads) uploads->StopAndClose();
  }

  bool Logged(const std::string& line) const {
    const auto lines = world.log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::size_t Writes() const {
    std::size_t writes = 0;
    for (const std::string& line : world.log.Lines()) {
      if (line.rfind("Driver SetFeature", 0) == 0 || line.rfind("Driver WriteUSB", 0) == 0) {
        ++writes;
      }
    }
    return writes;
  }

  plat::PortablePlatform world;
  FakeDriver driver;
  std::shared_ptr<WorkingSet> working;
  std::shared_ptr<RecordedNotices> notices;
  std::shared_ptr<UploadWorker> uploads;
  std::atomic<bool> letGo{false};
  std::atomic<bool> holding{false};
};

TEST_F(UploadWorkerTest, ARequestUploadsFromTheBlockAndTellsItsEnd) {
  ASSERT_TRUE(uploads->Post(msg::kUploadActiveProfile));
  ASSERT_TRUE(WaitUntil([this] { return notices->sent == 1; }));
  EXPECT_TRUE(Logged(ActiveProfileCommand(0)));
  EXPECT_TRUE(Logged("Sleep 200"));
  ASSERT_TRUE(uploads->Post(msg::kUploadChanged));
  ASSERT_TRUE(WaitUntil([this] { return notices->applied == 1; }));
  EXPECT_FALSE(uploads->Running());
}

TEST_F(UploadWorkerTest, WhileTheMouseIsAwayNoRequestStarts) {
  uploads->SetConnected(false);
  ASSERT_TRUE(uploads->Post(msg::kUploadEverything));
  EXPECT_TRUE(uploads->StopAndClose());
  EXPECT_EQ(Writes(), 0u);
}

// The stop meets an upload inside its first write: it ends at its next
// check, the queued request behind it never starts, and the link closes.
TEST_F(UploadWorkerTest, StopForGoodEndsTheRunningUploadAndDropsTheQueuedOnes) {
  driver.onSetFeature = [this](const unsigned char*) {
    if (holding.exchange(true)) return;
    WaitUntil([this] { return uploads->StopRequested(); });
  };
  ASSERT_TRUE(uploads->Post(msg::kUploadEverything));
  ASSERT_TRUE(uploads->Post(msg::kUploadEverything));
  ASSERT_TRUE(WaitUntil([this] { return holding.load(); }));
  uploads->StopForGood();
  EXPECT_TRUE(uploads->StopAndClose());
  // The first command, then the next check's stop after command 3: a
  // second request would have begun with command 1 again.
  std::vector<std::string> commands;
  for (const std::string& line : world.log.Lines()) {
    if (line.rfind("Driver SetFeature", 0) == 0 || line.rfind("Driver WriteUSB", 0) == 0) {
      commands.push_back(line.substr(0, std::string("Driver SetFeature 01").size()));
    }
  }
  ExpectSequence(commands, {"Driver SetFeature 01", "Driver SetFeature 03"});
  const auto lines = world.log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Driver Close_DevMonitor");
  EXPECT_EQ(lines.back(), "FreeLibrary C:\\Mouse\\hiddriver.dll");
}

// A write that never returns: shutdown waits its bound, then leaves the
// library alone. The thread keeps what it uses after everyone else let go
// of it, and tells its notice once the write returns.
TEST_F(UploadWorkerTest, AHungDriverCallIsGivenUpOnAndKeepsOnlyWhatItUses) {
  driver.onSetFeature = [this](const unsigned char*) {
    if (holding.exchange(true)) return;
    while (!letGo) {
      world.clock.Advance(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  ASSERT_TRUE(uploads->Post(msg::kUploadChanged));
  ASSERT_TRUE(WaitUntil([this] { return holding.load(); }));
  uploads->StopForGood();
  world.log.Clear();
  EXPECT_FALSE(uploads->StopAndClose());
  EXPECT_FALSE(uploads->StopAndClose());  // given up on once and for all
  EXPECT_FALSE(uploads->Ended());
  ExpectSequence(world.log.Lines(),
                 {"PostThread " + std::to_string(uploads->ThreadId()) + " 18 0 0",
                  "JoinThread " + std::to_string(UploadWorker::kStopBoundMs), "JoinThread 0"});

  const std::weak_ptr<RecordedNotices> told = notices;
  const std::weak_ptr<UploadWorker> worker = uploads;
  working.reset();
  notices.reset();
  uploads.reset();
  EXPECT_FALSE(worker.expired());  // the thread holds it
  letGo = true;
  ASSERT_TRUE(WaitUntil([&] { return worker.expired(); }));
  EXPECT_TRUE(told.expired());
}

}  // namespace
}  // namespace monitor_test
