// The monitor over a misbehaving driver library: the virtual mouse's fault
// modes (vmousectl fault fail|delay <ms>|hang|none) during the upload that
// follows an arrival.
#include "ExpectedUpload.h"
#include "MonitorTest.h"
#include "SharedSection.h"

namespace e2e {
namespace {

class DriverFaults : public MonitorTest {
 protected:
  // Starts the monitor without the mouse; its window, and the block its
  // uploads are built from, in block_.
  HWND Launch() {
    folder.SetMousePresent(false);
    ChildProcess& monitor = StartMonitor();
    monitor_ = &monitor;
    HWND window = WaitForMonitorWindow(monitor);
    std::string error;
    EXPECT_TRUE(ReadSharedSection(&block_, &error)) << error;
    // An arrival uploads everything.
    stream_ = ExpectedUpload(block_, true);
    return window;
  }

  // Plugs the mouse in; the index among the log's writes of the upload that
  // follows, once it has begun (-1 after the bound). The arrival waits a
  // second before it opens the devices.
  int ArriveAndWaitForUpload() {
    const std::size_t writesBefore = folder.MouseLog().Writes().size();
    EXPECT_EQ(Vmousectl("arrive"), 0u);
    int start = -1;
    WaitFor([&] {
      start = FindUploadStart(folder.MouseLog().Writes(), writesBefore);
      return start >= 0;
    });
    return start;
  }

  // The writes from start once there are as many as the whole upload has.
  std::vector<DriverCall> WaitForUploadWrites(int start, DWORD timeoutMs = 20000) {
    const std::size_t end = static_cast<std::size_t>(start) + WriteCount(stream_);
    WaitFor([&] { return folder.MouseLog().Writes().size() >= end; }, timeoutMs, 50);
    return folder.MouseLog().Writes();
  }

  void SetFault(const std::string& mode) {
    const int from = static_cast<int>(folder.MouseLog().Calls().size());
    ASSERT_EQ(Vmousectl("fault " + mode), 0u);
    ASSERT_TRUE(WaitFor([&] {
      return folder.MouseLog().FindLine("Inject fault " + mode, from) >= 0;
    })) << folder.MouseLog().Text();
  }

  bool WindowAnswers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result) != 0;
  }

  ChildProcess* monitor_ = nullptr;
  Bytes block_;
  std::vector<ExpectedCommand> stream_;
};

TEST_F(DriverFaults, FailingWritesLeaveTheMonitorRunningAndTheNextArrivalUploadsEverything) {
  HWND window = Launch();
  ASSERT_NE(window, nullptr);
  SetFault("fail");
  const int failing = ArriveAndWaitForUpload();
  ASSERT_GE(failing, 0) << folder.MouseLog().Text();
  // The results are not examined: the whole stream is tried, every write fails.
  const std::vector<DriverCall> tried = WaitForUploadWrites(failing);
  const std::size_t count = WriteCount(stream_);
  ASSERT_GE(tried.size(), failing + count) << folder.MouseLog().Text();
  for (std::size_t i = failing; i < failing + count; ++i) {
    EXPECT_TRUE(tried[i].failed) << tried[i].line;
  }
  EXPECT_TRUE(monitor_->Running());
  EXPECT_TRUE(WindowAnswers(window));

  SetFault("none");
  ASSERT_EQ(Vmousectl("remove"), 0u);
  ASSERT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; }));
  const int start = ArriveAndWaitForUpload();
  ASSERT_GT(start, failing) << folder.MouseLog().Text();
  EXPECT_TRUE(StreamMatches(stream_, WaitForUploadWrites(start), start));
}

TEST_F(DriverFaults, SlowWritesLengthenTheUploadByTheDelayOfEachWriteAndKeepItExact) {
  constexpr unsigned long kDelayMs = 30;
  constexpr unsigned long kClockStepMs = 16;
  ASSERT_NE(Launch(), nullptr);
  SetFault("delay " + std::to_string(kDelayMs));
  const int start = ArriveAndWaitForUpload();
  ASSERT_GE(start, 0) << folder.MouseLog().Text();
  const std::vector<DriverCall> writes = WaitForUploadWrites(start);
  ASSERT_TRUE(StreamMatches(stream_, writes, start));
  // The upload sleeps 100 ms after every 64-byte packet; with the delay, each
  // write after the first adds its own. The log's clock (GetTickCount) moves
  // in steps of up to 16 ms under Wine, so the span may read one step short.
  std::size_t packets = 0;
  for (const ExpectedCommand& command : stream_) packets += command.packets.size();
  const unsigned long leastSpanMs =
      (WriteCount(stream_) - 1) * kDelayMs + packets * 100 - kClockStepMs;
  const DriverCall& last = writes[start + WriteCount(stream_) - 1];
  EXPECT_GE(last.ms - writes[start].ms, leastSpanMs) << folder.MouseLog().Text();
}

TEST_F(DriverFaults, AHungWriteHoldsOnlyTheUploadWhichGoesOnWhenTheModeIsCleared) {
  HWND window = Launch();
  ASSERT_NE(window, nullptr);
  SetFault("hang");
  const std::size_t writesBefore = folder.MouseLog().Writes().size();
  ASSERT_EQ(Vmousectl("arrive"), 0u);
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().Find("Hang") >= 0; }, 10000))
      << folder.MouseLog().Text();
  const VirtualMouseLog hung = folder.MouseLog();
  EXPECT_EQ(hung.Calls()[hung.Find("Hang")].arguments[0], "SetFeature");
  EXPECT_EQ(hung.Writes().size(), writesBefore) << "a write returned while the mode was hang";
  // The window thread is not held by the settings thread's write.
  EXPECT_TRUE(WindowAnswers(window));
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }));

  SetFault("none");
  const int start =
      FindUploadStart(WaitForUploadWrites(static_cast<int>(writesBefore)), writesBefore);
  ASSERT_EQ(start, static_cast<int>(writesBefore)) << folder.MouseLog().Text();
  EXPECT_TRUE(StreamMatches(stream_, folder.MouseLog().Writes(), start));
}

TEST_F(DriverFaults, RemovalDuringSlowWritesIsRefusedAndEndsTheUploadBeforeTheNextOne) {
  ASSERT_NE(Launch(), nullptr);
  SetFault("delay 150");
  const int interrupted = ArriveAndWaitForUpload();
  ASSERT_GE(interrupted, 0) << folder.MouseLog().Text();
  ASSERT_EQ(Vmousectl("remove"), 0u);
  ASSERT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; }));
  SetFault("none");
  // The settings thread serves one request at a time: the next upload begins
  // once the interrupted one has ended.
  const int next = ArriveAndWaitForUpload();
  ASSERT_GT(next, interrupted) << folder.MouseLog().Text();
  EXPECT_TRUE(StreamMatches(stream_, WaitForUploadWrites(next), next));

  const VirtualMouseLog log = folder.MouseLog();
  EXPECT_LT(next - interrupted, static_cast<int>(WriteCount(stream_)))
      << "the interrupted upload did not stop\n"
      << log.Text();
  // The mouse is gone from the controller's "remove" on: every write of the
  // interrupted upload after it is refused.
  const int unplugged = log.FindLine("Inject remove");
  ASSERT_GE(unplugged, 0);
  const std::vector<DriverCall> writes = log.Writes();
  for (std::size_t i = std::max<std::size_t>(interrupted, log.WritesBefore(unplugged));
       i < static_cast<std::size_t>(next); ++i) {
    EXPECT_TRUE(writes[i].refused) << writes[i].line;
  }
}

}  // namespace
}  // namespace e2e
