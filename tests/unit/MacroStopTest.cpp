#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/MacroPlayer.h"
#include "platform/portable/RecordingInputSink.h"
#include "profiles/ProfileData.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::uint8_t kA = 0x04;  // US: vk 41, scan 1E
constexpr std::uint8_t kB = 0x05;  // US: vk 42, scan 30
constexpr std::uint8_t kC = 0x06;  // US: vk 43, scan 2E
constexpr std::uint8_t kD = 0x07;  // US: vk 44, scan 20
constexpr std::uint8_t kLeftButton = 240;
constexpr std::uint8_t kPress = 1;
constexpr std::uint8_t kRelease = 2;

// From the trace line to the end of the playback.
Lines FromTrace(const Lines& lines) {
  auto trace = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("trace ", 0) == 0; });
  return Lines(trace, lines.end());
}

void FillRecord(MacroKeyInfo& record, std::int32_t repeatCount,
                const std::vector<MacroAction>& actions) {
  record.FunctionType = 16;
  record.RepeatCount = repeatCount;
  record.ActionCount = static_cast<std::uint16_t>(actions.size());
  std::copy(actions.begin(), actions.end(), record.Actions);
}

struct StopCase {
  const char* name;
  std::vector<MacroAction> actions;
  int passes;
  std::uint32_t stopInWaitOf;  // the stop comes during the n-th wait of this length...
  int occurrence;              // ...counted from 1
  Lines fromTrace;
};

class MacroStopCaseTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(MacroStopCaseTest, ReleasesWhatTheStopRuleAllows) {
  const StopCase& c = GetParam();
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  int seen = 0;
  sink.SetWaitHook([&](std::uint32_t ms, std::uint64_t) {
    if (ms == c.stopInWaitOf && ++seen == c.occurrence) player.RequestStop();
  });
  MacroSlots slots;
  std::copy(c.actions.begin(), c.actions.end(), slots.Actions);
  slots.End = static_cast<int>(c.actions.size());
  player.PlayMacro(slots, 0, slots.End, c.passes);
  EXPECT_EQ(FromTrace(sink.Lines()), c.fromTrace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroStopCaseTest,
    ::testing::Values(
        // [A, B, A] and a release of A leaves [A, B].
        StopCase{"ReleaseTakesTheUpperEqualEntry",
                 {{kA, kPress, 1},
                  {kB, kPress, 1},
                  {kA, kPress, 1},
                  {kA, kRelease, 700},
                  {kD, kPress, 1}},
                 1,
                 700,
                 1,
                 {"trace g_iCurAction= 4,start=0,end=5\n", "key 42 30 2", "wait 50", "key 41 1E 2",
                  "wait 50", "precise end"}},
        // A release of a key that is not held leaves [A, B, A].
        StopCase{"ReleaseOfAnUnheldKeyChangesNothing",
                 {{kA, kPress, 1},
                  {kB, kPress, 1},
                  {kA, kPress, 1},
                  {kC, kRelease, 700},
                  {kD, kPress, 1}},
                 1,
                 700,
                 1,
                 {"trace g_iCurAction= 4,start=0,end=5\n", "key 41 1E 2", "wait 50", "key 42 30 2",
                  "wait 50", "key 41 1E 2", "wait 50", "precise end"}},
        // The stack is kept across passes, but only one action of the second
        // pass was played: one entry is released.
        StopCase{
            "AtMostOneEntryPerActionPlayedInThePass",
            {{kA, kPress, 10}, {kLeftButton, kPress, 1000}},
            2,
            10,
            2,
            {"trace g_iCurAction= 1,start=0,end=2\n", "key 41 1E 2", "wait 50", "precise end"}},
        // Seen after the pass: the index is the pass's last action.
        StopCase{"BetweenPasses",
                 {{kA, kPress, 10}, {kLeftButton, kPress, 2000}},
                 3,
                 2000,
                 1,
                 {"trace g_iCurAction= 1,start=0,end=2\n", "mouse 4 0", "wait 50", "precise end"}},
        // The index is still the start: nothing is released, A stays down.
        StopCase{"AtTheStartIndex",
                 {{kA, kPress, 10}},
                 2,
                 10,
                 1,
                 {"trace g_iCurAction= 0,start=0,end=1\n", "precise end"}},
        // The repetition checks after each pair, without the wait of 33.
        StopCase{
            "DuringTheTypematicRepetition",
            {{kA, kPress, 2000}, {kB, kPress, 1}},
            1,
            500,
            1,
            {"trace g_iCurAction= 1,start=0,end=2\n", "key 41 1E 2", "wait 50", "precise end"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST(MacroStop, TypematicStopEndsTheRepetitionAfterThePair) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  sink.SetWaitHook([&](std::uint32_t ms, std::uint64_t) {
    if (ms == 500) player.RequestStop();
  });
  MacroSlots slots;
  slots.Actions[0] = {kA, kPress, 2000};
  slots.Actions[1] = {kB, kPress, 1};
  player.PlayMacro(slots, 0, 2, 1);
  EXPECT_EQ(sink.Lines(), (Lines{"precise begin", "key 41 1E 0", "wait 500", "key 41 1E 2",
                                 "key 41 1E 0", "trace g_iCurAction= 1,start=0,end=2\n",
                                 "key 41 1E 2", "wait 50", "precise end"}));
}

TEST(MacroStop, StopRequestedBeforePlaybackPlaysNothing) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  MacroSlots slots;
  slots.Actions[0] = {kA, kPress, 5};
  player.RequestStop();
  player.PlayMacro(slots, 0, 1, 1);
  EXPECT_EQ(sink.Lines(),
            (Lines{"precise begin", "trace g_iCurAction= 0,start=0,end=1\n", "precise end"}));
}

// The macro thread is the test thread here: the presses arrive from the sink's
// wait hook, in the middle of the playback.
class MacroPressWhilePlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = std::make_unique<ProfileData>();
    block_->CurrentProfile = 0;
    FillRecord(Record(0), 1,
               {{kA, kPress, 10}, {kB, kPress, 10}, {kLeftButton, kPress, 2000}, {kC, kPress, 10}});
    FillRecord(Record(1), 1, {{kD, kPress, 3}});
  }

  MacroKeyInfo& Record(int button) { return block_->Profiles[0].MacroKeyInfo[button]; }

  void Press(int button) {
    player_.StartMacro(*block_, button, [this] {
      ++posts_;
      return true;
    });
  }

  void PressDuringTheLongWait(int button) {
    sink_.SetWaitHook([this, button](std::uint32_t ms, std::uint64_t) {
      if (ms != 2000) return;
      playingAtPress_ = player_.Playing();
      Press(button);
    });
  }

  plat::RecordingInputSink sink_;
  MacroPlayer player_{sink_};
  std::unique_ptr<ProfileData> block_;
  int posts_ = 0;
  bool playingAtPress_ = false;
};

const Lines kStoppedAfterTheLongWait = {
    "precise begin",
    "key 41 1E 0",
    "wait 10",  // A down
    "key 42 30 0",
    "wait 10",  // B down
    "mouse 2 0",
    "wait 2000",  // left button down; the press comes in this wait
    "trace g_iCurAction= 3,start=0,end=4\n",
    "mouse 4 0",
    "wait 50",  // released newest first
    "key 42 30 2",
    "wait 50",
    "key 41 1E 2",
    "wait 50",
    "precise end"};

TEST_F(MacroPressWhilePlayingTest, SameButtonStopsAfterTheWaitAndReleasesNewestFirst) {
  PressDuringTheLongWait(0);
  Press(0);
  player_.OnPlayRequest();
  EXPECT_TRUE(playingAtPress_);
  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(sink_.Lines(), kStoppedAfterTheLongWait);
  EXPECT_FALSE(player_.Playing());
}

TEST_F(MacroPressWhilePlayingTest, OtherButtonStopsThePlayingMacroAndStartsNothing) {
  PressDuringTheLongWait(1);
  Press(0);
  player_.OnPlayRequest();
  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(sink_.Lines(), kStoppedAfterTheLongWait);

  // Once the player is idle the other button starts its own macro.
  sink_.Reset();
  Press(1);
  ASSERT_EQ(posts_, 2);
  player_.OnPlayRequest();
  EXPECT_EQ(sink_.Lines(), (Lines{"precise begin", "key 44 20 0", "wait 3",
                                  "trace g_iCurAction= 0,start=0,end=1\n", "precise end"}));
}

// The end of the session releases what the macro holds at once, from the
// window thread, in the middle of a wait; the macro presses nothing after it
// (C is never pressed, the typematic repeat of a held key stops) and no
// macro starts again.
TEST_F(MacroPressWhilePlayingTest, ReleaseAndStopReleasesEverythingHeldAtOnceAndForGood) {
  struct Case {
    const char* name;
    std::vector<MacroAction> actions;
    std::uint32_t releaseInWait;
    Lines expected;
  };
  const Case cases[] = {
      {"in a mouse wait",
       {{kA, kPress, 10},
        {kB, kPress, 10},
        {kB, kRelease, 10},
        {kLeftButton, kPress, 2000},
        {kC, kPress, 10}},
       2000,
       {"precise begin", "key 41 1E 0", "wait 10", "key 42 30 0", "wait 10", "key 42 30 2",
        "wait 10", "mouse 2 0", "wait 2000", "mouse 4 0", "key 41 1E 2",
        "trace g_iCurAction= 4,start=0,end=5\n", "precise end"}},
      {"in the typematic repeat",
       {{kA, kPress, 600}, {kC, kPress, 10}},
       33,
       {"precise begin", "key 41 1E 0", "wait 500", "key 41 1E 2", "key 41 1E 0", "wait 33",
        "key 41 1E 2", "trace g_iCurAction= 1,start=0,end=2\n", "precise end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MacroPlayer player(sink_);
    sink_.Reset();
    FillRecord(Record(2), 1, c.actions);
    bool released = false;
    sink_.SetWaitHook([&](std::uint32_t ms, std::uint64_t) {
      if (ms != c.releaseInWait || released) return;
      released = true;
      player.ReleaseAndStop();
    });
    player.StartMacro(*block_, 2, [] { return true; });
    player.OnPlayRequest();
    EXPECT_EQ(sink_.Lines(), c.expected);
    EXPECT_FALSE(player.Playing());

    sink_.Reset();
    int posts = 0;
    player.StartMacro(*block_, 2, [&posts] { return ++posts > 0; });
    EXPECT_EQ(posts, 0);
  }
}

// A real macro thread fed by a queue of 1648 requests, and a press from the
// test thread while the macro waits; meant to stay clean under
// -fsanitize=thread.
class PlayRequestQueue {
 public:
  bool Post() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(true);
    changed_.notify_all();
    return true;
  }
  void Quit() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(false);
    changed_.notify_all();
  }
  bool Take() {  // false for the quit request
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !requests_.empty(); });
    const bool play = requests_.front();
    requests_.pop_front();
    return play;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<bool> requests_;
};

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(MacroThread, PressFromTheWindowThreadStopsThePlayingMacro) {
  auto block = std::make_unique<ProfileData>();
  block->CurrentProfile = 0;
  FillRecord(block->Profiles[0].MacroKeyInfo[0], 1,
             {{kA, kPress, 10}, {kB, kPress, 10}, {kLeftButton, kPress, 2000}, {kC, kPress, 10}});
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  PlayRequestQueue queue;
  int posts = 0;
  const auto post = [&] {
    ++posts;
    return queue.Post();
  };

  Gate waiting;
  Gate pressed;
  sink.SetWaitHook([&](std::uint32_t ms, std::uint64_t) {
    if (ms != 2000) return;
    waiting.Open();
    pressed.WaitOpen();
  });
  std::thread macroThread([&] {
    while (queue.Take()) player.OnPlayRequest();
  });

  player.StartMacro(*block, 0, post);
  waiting.WaitOpen();
  EXPECT_TRUE(player.Playing());
  player.StartMacro(*block, 0, post);
  pressed.Open();
  queue.Quit();
  macroThread.join();

  EXPECT_EQ(posts, 1);
  EXPECT_EQ(sink.Lines(), kStoppedAfterTheLongWait);
  EXPECT_FALSE(player.Playing());
}

}  // namespace
