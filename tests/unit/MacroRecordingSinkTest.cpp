/*
 * Checks the recording sink that the macro tests use in place of real input. It keeps each output
 * call both as a line of text and as a SinkCall, answers key look-ups as a US keyboard would, and
 * runs a clock that moves only by waits and by the durations a test sets. The expected times in
 * the player tests depend on these rules.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portable/RecordingInputSink.h"

namespace {

using Lines = std::vector<std::string>;

TEST(RecordingInputSink, RecordsEveryOutputInOrderAsText) {
  plat::RecordingInputSink sink;
  sink.RaiseTimerResolution();
  sink.KeyEvent(0x10, 0x2A, 2);
  sink.MouseEvent(0x80, 2);
  // Flags are written in hex, but the data as a signed decimal, so the unsigned form of -120 reads
  // as -120 again.
  sink.MouseEvent(0x1000, static_cast<std::uint32_t>(-120));
  sink.MouseEventAt(0x8002, 5, -7);
  sink.Wait(100);
  sink.Trace("done\n");
  sink.RestoreTimerResolution();

  EXPECT_EQ(sink.Lines(),
            (Lines{"resolution raise", "key 10 2A 2", "mouse 80 2", "mouse 1000 -120",
                   "mouseat 8002 5 -7", "wait 100", "trace done\n", "resolution restore"}));
  // Calls and lines share their order, so calls[4] is the "mouseat" line and calls[5] the wait.
  const std::vector<plat::SinkCall> calls = sink.Calls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[1].kind, plat::SinkCall::Kind::Key);
  EXPECT_EQ(calls[1].vk, 0x10);
  EXPECT_EQ(calls[1].scan, 0x2A);
  EXPECT_EQ(calls[1].flags, 2u);
  EXPECT_EQ(calls[4].x, 5);
  EXPECT_EQ(calls[4].y, -7);
  EXPECT_EQ(calls[5].ms, 100u);
}

TEST(RecordingInputSink, LookUpsAreAnsweredButNotRecorded) {
  plat::RecordingInputSink sink;
  sink.VkToScan(0x41);
  sink.ScanToVk(0x1E);
  EXPECT_TRUE(sink.Calls().empty());
}

// The hook runs after the clock has moved: the wait of 30 reports 30 and the wait of 12 reports
// 42. The key event between them takes no time by default.
TEST(RecordingInputSink, OnlyWaitsMoveTheClockAndTheHookSeesTheNewTime) {
  plat::RecordingInputSink sink;
  std::vector<std::uint64_t> seen;
  sink.SetWaitHook([&](std::uint32_t ms, std::uint64_t now) {
    seen.push_back(ms);
    seen.push_back(now);
    EXPECT_EQ(sink.Now(), now);  // the hook may call the sink
  });
  sink.Wait(30);
  sink.KeyEvent(0x41, 0x1E, 0);
  sink.Wait(12);
  EXPECT_EQ(sink.Now(), 42u);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{30, 30, 12, 42}));
}

// The clock counts microseconds; the calls take the durations the test sets.
TEST(RecordingInputSink, StampsEachCallWithTheTimeItBeganAt) {
  plat::RecordingInputSink sink;
  // Each key or mouse event takes 130 us, each wait 400 us more than asked, and each yield 70 us.
  // The wait begins at 260 and ends at 2660, and the yield moves the clock to 2730. The yield is
  // not recorded, so seven calls leave six stamps. Now() drops the fraction: 2860 us is 2 ms.
  sink.SetDurations(130, 400, 70);
  sink.KeyEvent(0x41, 0x1E, 0);
  sink.MouseEvent(0x02, 0);
  sink.Wait(2);
  sink.YieldTimeSlice();
  sink.MouseEventAt(0x8001, 1, 1);
  sink.Trace("t\n");
  sink.RaiseTimerResolution();
  std::vector<std::uint64_t> stamps;
  for (const plat::SinkCall& call : sink.Calls()) stamps.push_back(call.atUs);
  EXPECT_EQ(stamps, (std::vector<std::uint64_t>{0, 130, 260, 2730, 2860, 2860}));
  EXPECT_EQ(sink.NowMicroseconds(), 2860u);
  EXPECT_EQ(sink.Now(), 2u);
}

TEST(RecordingInputSink, ResetForgetsCallsClockAndHook) {
  plat::RecordingInputSink sink;
  int hookCalls = 0;
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t) { ++hookCalls; });
  sink.SetDurations(10, 20, 30);
  sink.Wait(5);
  sink.Reset();
  EXPECT_TRUE(sink.Calls().empty());
  EXPECT_EQ(sink.Now(), 0u);
  sink.Wait(1);
  sink.KeyEvent(0x41, 0x1E, 0);
  sink.YieldTimeSlice();
  // The one call is from the wait before Reset. After it, 1000 us for the wait, 0 for the key and
  // 100 for the yield make 1100.
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(sink.NowMicroseconds(), 1100u);  // the durations are back to 0, 0 and 100 us
}

struct LayoutCase {
  std::uint32_t scan;
  std::uint32_t vk;
};

class RecordingSinkLayout : public ::testing::TestWithParam<LayoutCase> {};

// Keys whose scan code and virtual key map both ways on a US keyboard.
TEST_P(RecordingSinkLayout, ScanAndVirtualKeyMapBothWays) {
  plat::RecordingInputSink sink;
  EXPECT_EQ(sink.ScanToVk(GetParam().scan), GetParam().vk);
  EXPECT_EQ(sink.VkToScan(GetParam().vk), GetParam().scan);
}

// Scan codes 2A, 1D and 38 answer with the left-hand key, not the generic one.
INSTANTIATE_TEST_SUITE_P(UsKeys, RecordingSinkLayout,
                         ::testing::Values(LayoutCase{0x1E, 0x41}, LayoutCase{0x2C, 0x5A},
                                           LayoutCase{0x0B, 0x30}, LayoutCase{0x2A, 0xA0},
                                           LayoutCase{0x36, 0xA1}, LayoutCase{0x1D, 0xA2},
                                           LayoutCase{0x38, 0xA4}, LayoutCase{0x29, 0xC0},
                                           LayoutCase{0x57, 0x7A}, LayoutCase{0x58, 0x7B}));

// These look-ups do not all map back: generic Ctrl and right Ctrl both give 1D, which answers with
// left Ctrl. A key or scan code without a match gives 0.
TEST(RecordingInputSink, GenericAndRightHandKeysMapToTheirScanCode) {
  plat::RecordingInputSink sink;
  EXPECT_EQ(sink.VkToScan(0x10), 0x2Au);  // Shift
  EXPECT_EQ(sink.VkToScan(0x11), 0x1Du);  // Ctrl
  EXPECT_EQ(sink.VkToScan(0x12), 0x38u);  // Alt
  EXPECT_EQ(sink.VkToScan(0xA3), 0x1Du);  // right Ctrl
  EXPECT_EQ(sink.VkToScan(0x5B), 0x5Bu);  // left Windows key
  EXPECT_EQ(sink.VkToScan(0x6C), 0u);     // the separator has no key on a US keyboard
  EXPECT_EQ(sink.VkToScan(0), 0u);
  EXPECT_EQ(sink.ScanToVk(0x54), 0u);
  EXPECT_EQ(sink.ScanToVk(0x1E1), 0u);
}

}  // namespace
