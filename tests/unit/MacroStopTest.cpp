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

#include "MacroTimes.h"
#include "MacroCodes.h"
#include "input/MacroPlayer.h"
#include "platform/portable/RecordingInputSink.h"
#include "profiles/ProfileData.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::uint8_t kC = 0x06;          // US: vk 43, scan 2E
constexpr std::uint8_t kD = 0x07;          // US: vk 44, scan 20
constexpr std::uint8_t kLeftShift = 0xE1;  // US: vk A0, folded to 10
constexpr std::uint8_t kRightCtrl = 0xE4;  // US: vk A3, folded to 11

// From the trace line to the end of the playback.
Lines FromTrace(const Lines& lines) {
  auto trace = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(" trace ") != std::string::npos;
  });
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
  std::uint64_t stopAtMs;  // the stop comes in the first wait that reaches this time
  Lines fromTrace;
};

class MacroStopCaseTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(MacroStopCaseTest, ReleasesWhatTheStopRuleAllows) {
  const StopCase& c = GetParam();
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
    if (now >= c.stopAtMs) player.RequestStop();
  });
  MacroSlots slots;
  std::copy(c.actions.begin(), c.actions.end(), slots.Actions);
  slots.End = static_cast<int>(c.actions.size());
  player.PlayMacro(slots, 0, slots.End, c.passes);
  EXPECT_EQ(FromTrace(TimedLines(sink)), c.fromTrace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroStopCaseTest,
    ::testing::Values(
        // A, B, A pressed hold [B, A]: the system holds A once, and one
        // release of A lets it go, leaving [B].
        StopCase{"APressOfAHeldKeyMakesItTheNewestAndOneReleaseLetsItGo",
                 {{kKeyA, kPress, 1},
                  {kKeyB, kPress, 1},
                  {kKeyA, kPress, 1},
                  {kKeyA, kRelease, 700},
                  {kD, kPress, 1}},
                 1,
                 100,
                 {"@703 trace g_iCurAction= 4,start=0,end=5\n", "@703 key 42 30 2",
                  "@753 resolution restore"}},
        // A release of a key that is not held leaves [B, A].
        StopCase{"ReleaseOfAnUnheldKeyChangesNothing",
                 {{kKeyA, kPress, 1},
                  {kKeyB, kPress, 1},
                  {kKeyA, kPress, 1},
                  {kC, kRelease, 700},
                  {kD, kPress, 1}},
                 1,
                 100,
                 {"@703 trace g_iCurAction= 4,start=0,end=5\n", "@703 key 41 1E 2",
                  "@753 key 42 30 2", "@803 resolution restore"}},
        // Left and right Shift both go down as VK_SHIFT: one key, one release.
        StopCase{"KeysThatWentDownAsTheSameKeyAreReleasedOnce",
                 {{kLeftShift, kPress, 1},
                  {0xE5, kPress, 1},  // right Shift
                  {kLeftButton, kPress, 700},
                  {kD, kPress, 1}},
                 1,
                 100,
                 {"@702 trace g_iCurAction= 3,start=0,end=4\n", "@702 mouse 4 0",
                  "@752 key 10 2A 2", "@802 resolution restore"}},
        // The stack is kept across passes, but only one action of the second
        // pass was played: one entry is released.
        StopCase{"AtMostOneEntryPerActionPlayedInThePass",
                 {{kKeyA, kPress, 10}, {kLeftButton, kPress, 1000}},
                 2,
                 1015,
                 {"@1020 trace g_iCurAction= 1,start=0,end=2\n", "@1020 key 41 1E 2",
                  "@1070 resolution restore"}},
        // Seen after the pass: the index is the pass's last action.
        StopCase{"BetweenPasses",
                 {{kKeyA, kPress, 10}, {kLeftButton, kPress, 2000}},
                 3,
                 100,
                 {"@2010 trace g_iCurAction= 1,start=0,end=2\n", "@2010 mouse 4 0",
                  "@2060 resolution restore"}},
        // The index is still the start: nothing is released, A stays down.
        StopCase{"AtTheStartIndex",
                 {{kKeyA, kPress, 10}},
                 2,
                 5,
                 {"@10 trace g_iCurAction= 0,start=0,end=1\n", "@10 resolution restore"}},
        // Sided modifiers are released as the generic keys they were pressed as.
        StopCase{"HeldModifiersAreReleasedFolded",
                 {{kLeftShift, kPress, 1},
                  {kRightCtrl, kPress, 1},
                  {kLeftButton, kPress, 700},
                  {kD, kPress, 1}},
                 1,
                 100,
                 {"@702 trace g_iCurAction= 3,start=0,end=4\n", "@702 mouse 4 0",
                  "@752 key 11 1D 2", "@802 key 10 2A 2", "@852 resolution restore"}},
        // An action of another kind presses a key without a wait and holds nothing.
        StopCase{"OnlyPressesAreHeld",
                 {{kC, 3, 1}, {kKeyA, kPress, 1}, {kLeftButton, kPress, 700}, {kD, kPress, 1}},
                 1,
                 100,
                 {"@701 trace g_iCurAction= 3,start=0,end=4\n", "@701 mouse 4 0",
                  "@751 key 41 1E 2", "@801 resolution restore"}},
        // The repetition checks after each pair, without the wait of 33.
        StopCase{"DuringTheTypematicRepetition",
                 {{kKeyA, kPress, 2000}, {kKeyB, kPress, 1}},
                 1,
                 100,
                 {"@500 trace g_iCurAction= 1,start=0,end=2\n", "@500 key 41 1E 2",
                  "@550 resolution restore"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST(MacroStop, TypematicStopEndsTheRepetitionAfterThePair) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
    if (now >= 100) player.RequestStop();
  });
  MacroSlots slots;
  slots.Actions[0] = {kKeyA, kPress, 2000};
  slots.Actions[1] = {kKeyB, kPress, 1};
  player.PlayMacro(slots, 0, 2, 1);
  EXPECT_EQ(TimedLines(sink),
            (Lines{"@0 resolution raise", "@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0",
                   "@500 trace g_iCurAction= 1,start=0,end=2\n", "@500 key 41 1E 2",
                   "@550 resolution restore"}));
}

TEST(MacroStop, StopRequestedBeforePlaybackPlaysNothing) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  MacroSlots slots;
  slots.Actions[0] = {kKeyA, kPress, 5};
  player.RequestStop();
  player.PlayMacro(slots, 0, 1, 1);
  EXPECT_EQ(TimedLines(sink),
            (Lines{"@0 resolution raise", "@0 trace g_iCurAction= 0,start=0,end=1\n",
                   "@0 resolution restore"}));
}

// The macro thread is the test thread here: the presses arrive from the sink's
// wait hook, in the middle of the playback.
class MacroPressWhilePlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = std::make_unique<ProfileData>();
    block_->CurrentProfile = 0;
    FillRecord(
        Record(0), 1,
        {{kKeyA, kPress, 10}, {kKeyB, kPress, 10}, {kLeftButton, kPress, 2000}, {kC, kPress, 10}});
    FillRecord(Record(1), 1, {{kD, kPress, 3}});
  }

  MacroKeyInfo& Record(int button) { return block_->Profiles[0].MacroKeyInfo[button]; }

  void Press(int button) {
    player_.StartMacro(*block_, button, [this] {
      ++posts_;
      return true;
    });
  }

  // The long wait runs from 20 to 2020 ms; one press, in its first sleep.
  void PressDuringTheLongWait(int button) {
    sink_.SetWaitHook([this, button](std::uint32_t, std::uint64_t now) {
      if (now < 25 || pressed_) return;
      pressed_ = true;
      playingAtPress_ = player_.Playing();
      Press(button);
    });
  }

  plat::RecordingInputSink sink_;
  MacroPlayer player_{sink_};
  std::unique_ptr<ProfileData> block_;
  int posts_ = 0;
  bool pressed_ = false;
  bool playingAtPress_ = false;
};

const Lines kStoppedAfterTheLongWait = {
    "@0 resolution raise",
    "@0 key 41 1E 0",   // A down
    "@10 key 42 30 0",  // B down
    "@20 mouse 2 0",    // left button down; the press comes in its wait
    "@2020 trace g_iCurAction= 3,start=0,end=4\n",
    "@2020 mouse 4 0",  // released newest first, 50 ms apart
    "@2070 key 42 30 2",
    "@2120 key 41 1E 2",
    "@2170 resolution restore"};

TEST_F(MacroPressWhilePlayingTest, SameButtonStopsAfterTheWaitAndReleasesNewestFirst) {
  PressDuringTheLongWait(0);
  Press(0);
  player_.OnPlayRequest();
  EXPECT_TRUE(playingAtPress_);
  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(TimedLines(sink_), kStoppedAfterTheLongWait);
  EXPECT_FALSE(player_.Playing());
}

TEST_F(MacroPressWhilePlayingTest, OtherButtonStopsThePlayingMacroAndStartsNothing) {
  PressDuringTheLongWait(1);
  Press(0);
  player_.OnPlayRequest();
  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(TimedLines(sink_), kStoppedAfterTheLongWait);

  // Once the player is idle the other button starts its own macro.
  sink_.Reset();
  Press(1);
  ASSERT_EQ(posts_, 2);
  player_.OnPlayRequest();
  EXPECT_EQ(TimedLines(sink_), Played({"@0 key 44 20 0"}, 3, "g_iCurAction= 0,start=0,end=1\n"));
}

// The end of the session releases what the macro holds at once, from the
// window thread, in the middle of a wait; the macro presses nothing after it
// (C is never pressed, the typematic repeat of a held key stops) and no
// macro starts again.
TEST_F(MacroPressWhilePlayingTest, ReleaseAndStopReleasesEverythingHeldAtOnceAndForGood) {
  struct Case {
    const char* name;
    std::vector<MacroAction> actions;
    std::uint64_t releaseAtMs;  // at the end of the first wait that reaches this time
    Lines expected;
  };
  const Case cases[] = {
      {"in a mouse wait",
       {{kKeyA, kPress, 10},
        {kKeyB, kPress, 10},
        {kKeyB, kRelease, 10},
        {kLeftButton, kPress, 2000},
        {kC, kPress, 10}},
       100,
       {"@0 resolution raise", "@0 key 41 1E 0", "@10 key 42 30 0", "@20 key 42 30 2",
        "@30 mouse 2 0", "@2030 mouse 4 0", "@2030 key 41 1E 2",
        "@2030 trace g_iCurAction= 4,start=0,end=5\n", "@2030 resolution restore"}},
      {"in the typematic repeat",
       {{kKeyA, kPress, 600}, {kC, kPress, 10}},
       510,
       {"@0 resolution raise", "@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0",
        "@533 key 41 1E 2", "@533 trace g_iCurAction= 1,start=0,end=2\n",
        "@533 resolution restore"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MacroPlayer player(sink_);
    sink_.Reset();
    FillRecord(Record(2), 1, c.actions);
    bool released = false;
    sink_.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
      if (now < c.releaseAtMs || released) return;
      released = true;
      player.ReleaseAndStop();
    });
    player.StartMacro(*block_, 2, [] { return true; });
    player.OnPlayRequest();
    EXPECT_EQ(TimedLines(sink_), c.expected);
    EXPECT_FALSE(player.Playing());

    sink_.Reset();
    int posts = 0;
    player.StartMacro(*block_, 2, [&posts] { return ++posts > 0; });
    EXPECT_EQ(posts, 0);
  }
}

// A sink whose keyboard layout can be switched: layouts are per thread, and
// the window thread that releases held keys may have another one than the
// macro thread that pressed them. The other layout is AZERTY's letters: Q
// at scan code 1E (where US has A), A at scan code 10.
class TwoLayoutSink : public plat::RecordingInputSink {
 public:
  std::uint32_t ScanToVk(std::uint32_t scan) override {
    if (otherLayout) {
      if (scan == 0x1E) return 0x51;
      if (scan == 0x10) return 0x41;
    }
    return plat::RecordingInputSink::ScanToVk(scan);
  }
  bool otherLayout = false;
};

// What the macro holds is released as it was sent, each key once, newest
// first: a press-only macro of many passes holds two keys, not one entry
// for each press.
TEST(MacroRelease, ReleaseAndStopReleasesEachKeyAsItWentDownOnceNewestFirst) {
  TwoLayoutSink sink;
  MacroPlayer player(sink);
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
    if (now < 100 || sink.otherLayout) return;
    sink.otherLayout = true;  // as on the window thread
    player.ReleaseAndStop();
  });
  MacroSlots slots;
  slots.Actions[0] = {kKeyA, kPress, 5};
  slots.Actions[1] = {kKeyB, kPress, 5};
  slots.End = 2;
  player.PlayMacro(slots, 0, 2, 1000);
  Lines pressed, released;
  for (const std::string& line : sink.Lines()) {
    if (line.rfind("key ", 0) != 0) continue;
    (line.back() == '2' ? released : pressed).push_back(line);
  }
  ASSERT_GT(pressed.size(), 10u);
  const bool aIsNewest = pressed.back() == "key 41 1E 0";
  EXPECT_EQ(released, aIsNewest ? (Lines{"key 41 1E 2", "key 42 30 2"})
                                : (Lines{"key 42 30 2", "key 41 1E 2"}));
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
  FillRecord(
      block->Profiles[0].MacroKeyInfo[0], 1,
      {{kKeyA, kPress, 10}, {kKeyB, kPress, 10}, {kLeftButton, kPress, 2000}, {kC, kPress, 10}});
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
  bool opened = false;  // the macro thread's alone
  sink.SetWaitHook([&](std::uint32_t, std::uint64_t now) {
    if (now < 25 || opened) return;
    opened = true;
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
  EXPECT_EQ(TimedLines(sink), kStoppedAfterTheLongWait);
  EXPECT_FALSE(player.Playing());
}

}  // namespace
