// The macro's own timeline on the recording sink's virtual clock: every
// action at its stored time from the start of the playback, never before it,
// whatever the input calls and sleeps cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MacroCodes.h"
#include "input/MacroPlayer.h"
#include "input/MacroTimeline.h"
#include "platform/portable/RecordingInputSink.h"
#include "profiles/ProfileData.h"

namespace {

using plat::SinkCall;

// Moves the sink's clock by `us` through one input event that costs that.
void Spend(plat::RecordingInputSink& sink, std::uint32_t us) {
  sink.SetDurations(us, 0, 100);
  sink.KeyEvent(0, 0, 0);
  sink.SetDurations(0, 0, 100);
}

struct WaitStep {
  std::uint32_t spentUs;  // before the wait, by the input calls
  std::uint32_t ms;
  std::vector<std::uint32_t> fineWaitsUs;
  std::uint64_t endUs;
};

struct TimelineCase {
  const char* name;
  std::int32_t fineWaitErrorUs;  // how much later than asked each fine wait ends
  std::vector<WaitStep> steps;
};

std::vector<std::uint32_t> FineWaits(const plat::RecordingInputSink& sink, std::size_t from) {
  std::vector<std::uint32_t> waits;
  const std::vector<SinkCall> calls = sink.Calls();
  for (std::size_t i = from; i < calls.size(); ++i) {
    EXPECT_NE(calls[i].kind, SinkCall::Kind::Wait) << "a whole-ms sleep in the timeline";
    if (calls[i].kind == SinkCall::Kind::WaitMicroseconds) waits.push_back(calls[i].us);
  }
  return waits;
}

class MacroTimelineTest : public ::testing::TestWithParam<TimelineCase> {};

// One fine wait for the whole remaining time; what is left under 100 us, or
// what an early wait left, is yielded in steps of 100 us.
TEST_P(MacroTimelineTest, WaitsFinelyForWhatRemainsAndYieldsOnlyTheLastMicroseconds) {
  plat::RecordingInputSink sink;
  sink.SetFineWaitError(GetParam().fineWaitErrorUs);
  MacroTimeline timeline(sink);
  timeline.Start();
  for (const WaitStep& step : GetParam().steps) {
    Spend(sink, step.spentUs);
    const std::size_t before = sink.Calls().size();
    timeline.WaitFor(step.ms);
    EXPECT_EQ(FineWaits(sink, before), step.fineWaitsUs) << step.ms;
    EXPECT_EQ(sink.NowMicroseconds(), step.endUs) << step.ms;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, MacroTimelineTest,
    ::testing::Values(TimelineCase{"TenMs", 0, {{0, 10, {10000}, 10000}}},
                      TimelineCase{"OneMs", 0, {{0, 1, {1000}, 1000}, {0, 1, {1000}, 2000}}},
                      // The second deadline is 20 ms from the start, not 10 ms after the calls.
                      TimelineCase{"CallsAreNotAddedToTheNextWait",
                                   0,
                                   {{0, 10, {10000}, 10000}, {3000, 10, {7000}, 20000}}},
                      // What is left under 100 us is yielded: one step of 100 us.
                      TimelineCase{"ShortRemainderIsYielded", 0, {{4950, 5, {}, 5050}}},
                      // An overdue deadline does not wait; the next one is kept.
                      TimelineCase{"LateCallsAreMadeUpAfterwards",
                                   0,
                                   {{4000, 1, {}, 4000}, {0, 10, {7000}, 11000}}},
                      // Up to 5 ms of lateness is made up by the wait after it,
                      TimelineCase{"FiveMsLateIsMadeUp", 0, {{5000, 10, {5000}, 10000}}},
                      // beyond that it is a stall: the deadline moves to the
                      // late action, and the wait after it is a whole one.
                      TimelineCase{"SixMsLateIsAStall", 0, {{6000, 10, {10000}, 16000}}},
                      TimelineCase{"AStallIsNotMadeUp",
                                   0,
                                   {{0, 10, {10000}, 10000},
                                    {500000, 10, {10000}, 520000},
                                    {0, 10, {10000}, 530000}}},
                      // Waits that end 40 us early: yielded to the deadline, never before it.
                      TimelineCase{"EarlyWaitsAreYieldedToTheDeadline",
                                   -40,
                                   {{0, 10, {10000}, 10060}, {0, 10, {9940}, 20060}}},
                      // A late wait makes its action late, not the next one.
                      TimelineCase{"LateWaitsDoNotPushTheTimeline",
                                   300,
                                   {{0, 10, {10000}, 10300}, {0, 10, {9700}, 20300}}}),
    [](const ::testing::TestParamInfo<TimelineCase>& info) { return info.param.name; });

struct CostCase {
  const char* name;
  std::uint32_t inputEventUs;
  std::int32_t fineWaitErrorUs;  // negative: the waits end early
  std::uint32_t yieldUs;

  // How late an action may come: within one yield, or as late as the waits.
  std::uint64_t LatenessBoundUs() const {
    return yieldUs + static_cast<std::uint64_t>(std::max(0, fineWaitErrorUs));
  }
};

struct MacroShape {
  const char* name;
  int actions;
  std::uint16_t delayMs;
  int passes;
};

// 40 x 10 ms, and 200 x 1 ms as 40 actions played five times.
constexpr MacroShape kShapes[] = {{"40 x 10 ms", 40, 10, 1}, {"200 x 1 ms", 40, 1, 5}};

MacroSlots PressAndReleaseSlots(const MacroShape& shape) {
  MacroSlots slots;
  for (int i = 0; i < shape.actions; ++i) {
    slots.Actions[i] = {static_cast<std::uint8_t>(kKeyA + i / 2), i % 2 == 0 ? kPress : kRelease,
                        shape.delayMs};
  }
  slots.End = shape.actions;
  slots.Passes = shape.passes;
  return slots;
}

// Begins the playback off the whole microsecond grid, as a real clock would.
void StartOffTheGrid(plat::RecordingInputSink& sink, const CostCase& costs) {
  sink.SetDurations(0, 0, 37);
  sink.YieldTimeSlice();
  sink.SetDurations(costs.inputEventUs, 0, costs.yieldUs);
  sink.SetFineWaitError(costs.fineWaitErrorUs);
}

std::uint64_t TimeOf(const std::vector<SinkCall>& calls, SinkCall::Kind kind) {
  for (const SinkCall& call : calls) {
    if (call.kind == kind) return call.atUs;
  }
  ADD_FAILURE() << "no such call";
  return 0;
}

class MacroOnItsTimelineTest : public ::testing::TestWithParam<CostCase> {};

// Exactly at the deadline when nothing costs time, otherwise within one
// yield after it or as late as the waits end: never before.
TEST_P(MacroOnItsTimelineTest, EachActionComesAtTheSumOfTheDelaysBeforeIt) {
  const CostCase& costs = GetParam();
  for (const MacroShape& shape : kShapes) {
    plat::RecordingInputSink sink;
    StartOffTheGrid(sink, costs);
    MacroPlayer player(sink);
    const MacroSlots slots = PressAndReleaseSlots(shape);
    player.PlayMacro(slots, 0, slots.End, slots.Passes);

    const std::vector<SinkCall> calls = sink.Calls();
    const std::uint64_t origin = TimeOf(calls, SinkCall::Kind::ResolutionRaise);
    std::uint64_t deadline = origin;
    int played = 0;
    for (const SinkCall& call : calls) {
      if (call.kind != SinkCall::Kind::Key) continue;
      EXPECT_GE(call.atUs, deadline) << shape.name << ", action " << played;
      EXPECT_LT(call.atUs - deadline, costs.LatenessBoundUs())
          << shape.name << ", action " << played;
      if (costs.inputEventUs == 0 && costs.fineWaitErrorUs == 0) {
        EXPECT_EQ(call.atUs, deadline) << shape.name << ", action " << played;
      }
      deadline += shape.delayMs * 1000u;
      ++played;
    }
    EXPECT_EQ(played, shape.actions * shape.passes) << shape.name;
    const std::uint64_t end = TimeOf(calls, SinkCall::Kind::Trace);
    EXPECT_GE(end, deadline) << shape.name;
    EXPECT_LT(end - deadline, costs.LatenessBoundUs()) << shape.name;
  }
}

// Each repeat at 500 + 33 k ms of the press, the next action at its delay.
TEST_P(MacroOnItsTimelineTest, TypematicRepeatsComeAtTheirOwnTimes) {
  const CostCase& costs = GetParam();
  plat::RecordingInputSink sink;
  StartOffTheGrid(sink, costs);
  MacroPlayer player(sink);
  MacroSlots slots;
  slots.Actions[0] = {kKeyA, kPress, 600};
  slots.Actions[1] = {kKeyA, kRelease, 5};
  player.PlayMacro(slots, 0, 2, 1);

  const std::vector<SinkCall> calls = sink.Calls();
  const std::uint64_t origin = TimeOf(calls, SinkCall::Kind::ResolutionRaise);
  const std::vector<std::uint64_t> dueMs = {0,   500, 533,
                                            566, 599, 600};  // press, 4 repeats, release
  std::vector<std::uint64_t> startsAt;  // each press, repeat pair and release as it began
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind != SinkCall::Kind::Key) continue;
    const bool pairPress = i > 0 && calls[i - 1].kind == SinkCall::Kind::Key &&
                           calls[i - 1].flags == 2 && calls[i].flags == 0;
    if (!pairPress) startsAt.push_back(calls[i].atUs - origin);
  }
  ASSERT_EQ(startsAt.size(), dueMs.size());
  for (std::size_t i = 0; i < dueMs.size(); ++i) {
    EXPECT_GE(startsAt[i], dueMs[i] * 1000) << i;
    EXPECT_LT(startsAt[i] - dueMs[i] * 1000, costs.LatenessBoundUs()) << i;
  }
}

// A playback stalled once for 200 ms (a paused machine, one sleep that
// lasted that much longer): the actions after it keep their delays and do
// not come back to back, and none comes before its delay.
TEST(MacroAfterAStall, TheActionsAfterAStallKeepTheirDelays) {
  plat::RecordingInputSink sink;
  bool stalled = false;
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
    if (stalled) {
      sink.SetFineWaitError(0);
    } else if (now >= 25) {
      stalled = true;
      sink.SetFineWaitError(200000);  // the next wait oversleeps by 200 ms
    }
  });
  MacroPlayer player(sink);
  const MacroSlots slots = PressAndReleaseSlots({"10 x 10 ms", 10, 10, 1});
  player.PlayMacro(slots, 0, slots.End, slots.Passes);

  std::vector<std::uint64_t> keysAt;
  for (const SinkCall& call : sink.Calls()) {
    if (call.kind == SinkCall::Kind::Key) keysAt.push_back(call.atUs);
  }
  ASSERT_EQ(keysAt.size(), 10u);
  ASSERT_GT(keysAt.back() - keysAt.front(), 200000u) << "no stall";
  for (std::size_t i = 1; i < keysAt.size(); ++i) {
    EXPECT_GE(keysAt[i] - keysAt[i - 1], 10000u) << "action " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Costs, MacroOnItsTimelineTest,
                         ::testing::Values(CostCase{"NothingCostsTime", 0, 0, 100},
                                           CostCase{"SlowCallsAndEarlyWaits", 130, -60, 100},
                                           CostCase{"SlowCallsAndLateWaits", 130, 450, 100},
                                           CostCase{"FineYields", 260, -30, 7}),
                         [](const ::testing::TestParamInfo<CostCase>& info) {
                           return info.param.name;
                         });

}  // namespace
