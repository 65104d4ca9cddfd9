/*
 * Sends press and release events to ButtonFunctions and checks what comes out: the key lines in
 * the recording sink, the starts and stops in the timer log, and the number of macro requests
 * posted. The events look up the fixture's profile block, so a test fills a button's record before
 * it sends the event. Hold moves a virtual clock and hands due ticks back to the same
 * ButtonFunctions, so no test waits in real time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MacroTimes.h"
#include "input/ButtonFunctions.h"
#include "input/MacroPlayer.h"
#include "input/TimerControl.h"
#include "platform/portable/RecordingInputSink.h"
#include "profiles/ProfileData.h"

namespace {

using Lines = std::vector<std::string>;

// The monitor window's timers on a virtual clock in whole milliseconds.
class ComboTimers : public TimerControl {
 public:
  // There is one timer only: a start replaces the running one, whatever its id, and counts the new
  // period from now.
  void StartTimer(std::uintptr_t id, std::uint32_t ms) override {
    log.push_back("start " + std::to_string(id) + " " + std::to_string(ms));
    running_ = true;
    id_ = id;
    period_ = ms;
    due_ = now + ms;
  }
  void StopTimer(std::uintptr_t id) override {
    log.push_back("stop " + std::to_string(id));
    // A stop for another id is logged but leaves the timer running.
    if (id == id_) running_ = false;
  }

  // Moves the clock on by `ms`, calling `tick` whenever the timer is due.
  template <typename Tick>
  void Advance(std::uint64_t ms, Tick tick) {
    for (const std::uint64_t end = now + ms; now < end;) {
      ++now;
      if (!running_ || now != due_) continue;
      // Set before the tick, so that a restart inside it wins. With a first period of 1,000, the
      // tick at 1,000 sets 2,000 here, and the handler's restart with 100 then makes it 1,100.
      due_ = now + period_;  // the handler may restart it
      tick(id_);
    }
  }

  std::uint64_t now = 0;
  Lines log;

 private:
  bool running_ = false;
  std::uintptr_t id_ = 0;
  std::uint32_t period_ = 0;
  std::uint64_t due_ = 0;
};

constexpr std::uint16_t kComboRelease = 0x0100;

class ComboDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = std::make_unique<ProfileData>();
    // Must match the profile that Record() writes to, or the events would read other records.
    block_->CurrentProfile = 1;
  }

  MacroKeyInfo& Record(int button) { return block_->Profiles[1].MacroKeyInfo[button]; }

  void SetCombination(int button, std::uint32_t combination) {
    Record(button).FunctionType = 5;
    Record(button).ActionCount = 9;  // not read for a combination
    // The combination lies as four raw bytes at the start of Actions. For 0x0406 the low byte 06
    // is the C key and the next byte 04 is Ctrl.
    std::memcpy(Record(button).Actions, &combination, sizeof combination);
  }

  void Event(std::uint16_t argument) {
    // Only counts the request and reports success. A macro does not play until the test calls
    // OnPlayRequest itself.
    functions_.DispatchButtonFunction(*block_, argument, [this] {
      ++posts_;
      return true;
    });
  }

  // Holds the clock running, recording when each repeat tick came.
  void Hold(std::uint64_t ms) {
    timers_.Advance(ms, [this](std::uintptr_t id) {
      ASSERT_EQ(id, ButtonFunctions::kComboTimer);
      ticks_.push_back(timers_.now);
      functions_.OnComboTimer();
    });
  }

  plat::RecordingInputSink sink_;
  ComboTimers timers_;
  MacroPlayer player_{sink_};
  // Built from the sink, the player and the timers, so it must stay declared after them: members
  // are constructed in this order.
  ButtonFunctions functions_{sink_, player_, timers_};
  std::unique_ptr<ProfileData> block_;
  std::vector<std::uint64_t> ticks_;
  int posts_ = 0;
};

TEST_F(ComboDispatchTest, HeldFor1250MsRepeatsAt1000And1100And1200) {
  SetCombination(2, 0x0406);  // Ctrl+C on button 3
  Event(3);
  Hold(1250);
  Event(3 | kComboRelease);

  // The first repeat comes after 1,000 ms and the others 100 ms apart. The next would be at 1,300,
  // after the release at 1,250.
  EXPECT_EQ(ticks_, (std::vector<std::uint64_t>{1000, 1100, 1200}));
  // The first tick swaps the 1,000 ms timer for one of 100 ms, which then runs on without another
  // start until the release stops it.
  EXPECT_EQ(timers_.log, (Lines{"start 102 1000", "stop 102", "start 102 100", "stop 102"}));
  // A key line gives virtual key, scan code and flags in hex; flag 0 is down and 2 is up.
  EXPECT_EQ(sink_.Lines(), (Lines{"key 11 1D 0", "wait 1", "key 43 2E 0",     // press
                                  "key 43 2E 2", "wait 1", "key 43 2E 0",     // 1,000
                                  "key 43 2E 2", "wait 1", "key 43 2E 0",     // 1,100
                                  "key 43 2E 2", "wait 1", "key 43 2E 0",     // 1,200
                                  "key 43 2E 2", "wait 1", "key 11 1D 2"}));  // release
}

TEST_F(ComboDispatchTest, ReleaseBeforeTheFirstRepeatStopsIt) {
  SetCombination(0, 0x0004);
  Event(1);
  Hold(999);
  // The high bit marks a release here just as 0x0100 does elsewhere.
  Event(1 | 0x8000);
  Hold(3000);
  EXPECT_TRUE(ticks_.empty());
  EXPECT_EQ(sink_.Lines(), (Lines{"key 41 1E 0", "key 41 1E 2"}));
}

// One timer and one active combination for all buttons.
TEST_F(ComboDispatchTest, SecondCombinationTakesTheRepeatOverUntilTheFirstIsReleased) {
  SetCombination(0, 0x0406);  // Ctrl+C
  SetCombination(1, 0x0007);  // D
  Event(1);
  Hold(1050);  // C repeats at 1,000
  // The press at 1,050 restarts the shared timer at its long first delay, so D repeats at 2,050
  // and C no longer does.
  Event(2);
  Hold(1050);  // D repeats at 2,050
  // Releasing button 1 at 2,100 stops the timer although D now owns it, so D's repeat due at 2,150
  // never comes.
  Event(1 | kComboRelease);
  Hold(2000);  // no more repeats: D stays down
  Event(2 | kComboRelease);

  EXPECT_EQ(ticks_, (std::vector<std::uint64_t>{1000, 2050}));
  EXPECT_EQ(sink_.Lines(), (Lines{"key 11 1D 0", "wait 1", "key 43 2E 0",  // first press
                                  "key 43 2E 2", "wait 1", "key 43 2E 0",  // its repeat
                                  "key 44 20 0",                           // second press
                                  "key 44 20 2", "wait 1", "key 44 20 0",  // its repeat
                                  "key 43 2E 2", "wait 1", "key 11 1D 2",  // first release
                                  "key 44 20 2"}));                        // second release
}

TEST_F(ComboDispatchTest, MacroButtonStartsItsMacroOnThePressOnly) {
  Record(4).FunctionType = 16;
  Record(4).ActionCount = 1;
  Record(4).Actions[0] = {0x04, 1, 10};
  Event(5 | kComboRelease);
  EXPECT_EQ(posts_, 0);
  Event(5);
  EXPECT_EQ(posts_, 1);
  player_.OnPlayRequest();
  EXPECT_EQ(TimedLines(sink_), Played({"@0 key 41 1E 0"}, 10, "g_iCurAction= 0,start=0,end=1\n"));
  EXPECT_TRUE(timers_.log.empty());
}

TEST_F(ComboDispatchTest, IgnoresButtonsOutsideOneToSixteenAndOtherFunctions) {
  // Gives each button a valid combination, so the silence below cannot come from an empty record.
  for (int button = 0; button < kButtonsPerProfile; ++button) SetCombination(button, 0x0004);
  Record(6).FunctionType = 17;
  // 0, 17 and 255 name no button. 0x0007 and 0x0107 are the press and release of button 7, whose
  // record 6 was just given another function.
  for (std::uint16_t argument : {0x0000, 0x0011, 0x00FF, 0x0007, 0x0107}) Event(argument);
  block_->CurrentProfile = -1;
  Event(1);
  Event(1 | kComboRelease);
  EXPECT_TRUE(sink_.Lines().empty());
  EXPECT_TRUE(timers_.log.empty());
  EXPECT_EQ(posts_, 0);
}

TEST_F(ComboDispatchTest, ButtonSixteenIsTheLastRecord) {
  SetCombination(15, 0x0005);
  Event(16);
  EXPECT_EQ(sink_.Lines(), (Lines{"key 42 30 0"}));
}

}  // namespace

// A crash: what the button holds comes up once, and nothing of any
// combination is sent after it, neither the repeat nor a new press.
TEST_F(ComboDispatchTest, ReleasingForACrashReleasesTheHeldCombinationAndStopsEveryOther) {
  SetCombination(2, 0x0606);  // Ctrl+Shift+C on button 3
  SetCombination(3, 0x0004);  // A on button 4
  Event(3);
  Hold(1050);
  // Remembers how much was sent so far, so that only what follows is compared.
  const std::size_t sent = sink_.Lines().size();
  functions_.ReleaseHeldCombination();
  // The second call must add nothing, as the first has already let go of the combination.
  functions_.ReleaseHeldCombination();
  // If the timer still ran, repeats would come from 1,100 on.
  Hold(500);
  Event(3 | kComboRelease);
  Event(4);
  const Lines lines = sink_.Lines();
  EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(sent), lines.end()),
            (Lines{"key 43 2E 2", "wait 1", "key 10 2A 2", "wait 1", "key 11 1D 2"}));
}

TEST_F(ComboDispatchTest, ReleasingForACrashSendsNothingWhenNoCombinationIsHeld) {
  SetCombination(2, 0x0406);
  Event(3);
  Event(3 | kComboRelease);
  const std::size_t sent = sink_.Lines().size();
  functions_.ReleaseHeldCombination();
  EXPECT_EQ(sink_.Lines().size(), sent);
}
