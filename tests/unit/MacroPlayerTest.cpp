/*
 * Plays short macros through MacroPlayer into a RecordingInputSink and compares the recorded
 * lines, each stamped with its time, with the expected ones. Some tests take the request path:
 * StartMacro reads a record from the profile block and posts, and OnPlayRequest then plays. Others
 * call PlayMacro directly with slots, a start index, an end index and a number of passes. The
 * sink's own clock moves with the waits, so a macro of hundreds of milliseconds needs no real time
 * and its times are exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "MacroTimes.h"
#include "MacroCodes.h"
#include "input/MacroPlayer.h"
#include "platform/portable/RecordingInputSink.h"
#include "profiles/ProfileData.h"

namespace {

using Lines = std::vector<std::string>;

// Fills the slots from index 0 and sets End to the number of actions. The index is not checked, so
// the list must fit in the Actions array.
MacroSlots Slots(std::initializer_list<MacroAction> actions) {
  MacroSlots slots;
  int index = 0;
  for (const MacroAction& action : actions) slots.Actions[index++] = action;
  slots.End = index;
  return slots;
}

// Drives the player by the request path on one thread. Start only counts a post, and nothing plays
// until RunPostedRequests, so a test can change the record or queue a second request in between.
class MacroPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = std::make_unique<ProfileData>();
    block_->CurrentProfile = 2;
  }

  MacroKeyInfo& Button(int button) { return block_->Profiles[2].MacroKeyInfo[button]; }

  // FunctionType 16 marks the record as a playable macro; with 5 a start posts nothing. Slots
  // after the given actions keep what they held before.
  void SetMacro(int button, std::int32_t repeatCount, std::initializer_list<MacroAction> actions) {
    MacroKeyInfo& record = Button(button);
    record.FunctionType = 16;
    record.RepeatCount = repeatCount;
    record.ActionCount = static_cast<std::uint16_t>(actions.size());
    int index = 0;
    for (const MacroAction& action : actions) record.Actions[index++] = action;
  }

  void Start(int button) {
    player_.StartMacro(*block_, button, [this] {
      ++posts_;
      return true;
    });
  }

  // What the macro thread does for each posted 1648.
  void RunPostedRequests() {
    for (; posts_ > 0; --posts_) player_.OnPlayRequest();
  }

  plat::RecordingInputSink sink_;
  // Built from sink_, so sink_ must stay declared before it.
  MacroPlayer player_{sink_};
  std::unique_ptr<ProfileData> block_;
  int posts_ = 0;
};

// A goes down at 0 and up at 100; the release's delay of 0 counts as 1 ms, so the second pass
// begins at 101 and the playback ends at 201 + 1 = 202. The trace names the last action played,
// index 1.
TEST_F(MacroPlayerTest, TwoPassesOfPressAndReleaseWithZeroDelayAsOneMs) {
  SetMacro(3, 2, {{kKeyA, kPress, 100}, {kKeyA, kRelease, 0}});
  Start(3);
  ASSERT_EQ(posts_, 1);
  RunPostedRequests();
  EXPECT_EQ(TimedLines(sink_),
            Played({"@0 key 41 1E 0", "@100 key 41 1E 2", "@101 key 41 1E 0", "@201 key 41 1E 2"},
                   202, "g_iCurAction= 1,start=0,end=2\n"));
  EXPECT_FALSE(player_.Playing());
}

TEST_F(MacroPlayerTest, RepeatCountZeroOrLessPlaysOnce) {
  for (std::int32_t repeatCount : {0, -5}) {
    // Sets the clock back to 0, so both counts can expect the same times.
    sink_.Reset();
    SetMacro(0, repeatCount, {{kKeyA, kRelease, 7}});
    Start(0);
    RunPostedRequests();
    EXPECT_EQ(TimedLines(sink_), Played({"@0 key 41 1E 2"}, 7, "g_iCurAction= 0,start=0,end=1\n"))
        << repeatCount;
  }
}

// Each start fails for one reason: no actions, another function type, a button outside 0 to 15, or
// a current profile that is out of range. Button 2 holds a valid macro in profile 2, so in the
// last two starts only the profile index can stop it.
TEST_F(MacroPlayerTest, NothingIsPostedWithoutAPlayableMacro) {
  SetMacro(0, 1, {});  // ActionCount 0
  Start(0);
  SetMacro(1, 1, {{kKeyA, kPress, 1}});
  Button(1).FunctionType = 5;
  Start(1);
  SetMacro(2, 1, {{kKeyA, kPress, 1}});
  Start(16);
  Start(-1);
  block_->CurrentProfile = -1;
  Start(2);
  block_->CurrentProfile = 5;
  Start(2);
  EXPECT_EQ(posts_, 0);
  EXPECT_TRUE(sink_.Lines().empty());
}

TEST_F(MacroPlayerTest, PlaysTheCopyTakenAtTheStartRequest) {
  SetMacro(0, 1, {{kKeyA, kPress, 5}});
  Start(0);
  // Changes the record between the request and the playback. If the player read it again it would
  // send B or nothing; it still sends A and traces end=1.
  Button(0).Actions[0].Code = kKeyB;
  Button(0).ActionCount = 0;
  RunPostedRequests();
  EXPECT_EQ(TimedLines(sink_), Played({"@0 key 41 1E 0"}, 5, "g_iCurAction= 0,start=0,end=1\n"));
}

// ASan checks that nothing past the 40 slots of the record is read.
TEST_F(MacroPlayerTest, ActionCountAbove40PlaysTheFortySlots) {
  SetMacro(15, 1, {});
  MacroKeyInfo& record = Button(15);
  for (MacroAction& action : record.Actions) action = {kKeyA, kRelease, 2};
  record.ActionCount = 200;
  Start(15);
  RunPostedRequests();
  const Lines lines = TimedLines(sink_);
  // The raise and restore lines, one release per slot, and the trace. 40 releases of 2 ms put the
  // trace at 80.
  ASSERT_EQ(lines.size(), 2u + 40u + 1u);
  EXPECT_EQ(lines[lines.size() - 2], "@80 trace g_iCurAction= 39,start=0,end=40\n");
}

TEST_F(MacroPlayerTest, PlayMacroKeepsIndicesInsideTheSlots) {
  MacroSlots slots;
  for (MacroAction& action : slots.Actions) action = {kKeyA, kRelease, 3};
  // The start -3 is raised to 0 and the end 1000 lowered to 40, so the trace comes at 40 * 3 = 120
  // ms with index 39 as the last.
  player_.PlayMacro(slots, -3, 1000, 1);
  const Lines lines = TimedLines(sink_);
  ASSERT_EQ(lines.size(), 2u + 40u + 1u);
  EXPECT_EQ(lines[1], "@0 key 41 1E 2");
  EXPECT_EQ(lines[lines.size() - 2], "@120 trace g_iCurAction= 39,start=0,end=40\n");
}

// A start equal to the end, or past it, leaves no line at all, not even the raise and restore pair
// that surrounds other playbacks.
TEST_F(MacroPlayerTest, EmptyRangeReturnsAtOnceWithoutTraceOrRaisedResolution) {
  const MacroSlots slots = Slots({{kKeyA, kPress, 3}, {kKeyA, kRelease, 3}});
  player_.PlayMacro(slots, 2, 2, 1);
  player_.PlayMacro(slots, 2, 1, 1);
  EXPECT_TRUE(sink_.Lines().empty());
}

// Two start requests before the macro thread takes the first: the second
// playback begins where the first one ended.
TEST_F(MacroPlayerTest, SecondQueuedRequestStartsWhereTheFirstEnded) {
  // The first playback takes 1 + 1 + 4 = 6 ms and ends at index 2. The second begins there and not
  // at 0, so it sends only the release of B at 6 and ends at 10.
  SetMacro(0, 1, {{kKeyA, kPress, 1}, {kKeyA, kRelease, 1}, {kKeyB, kRelease, 4}});
  Start(0);
  Start(0);
  ASSERT_EQ(posts_, 2);
  RunPostedRequests();
  const Lines lines = TimedLines(sink_);
  const Lines second(lines.end() - 4, lines.end());
  EXPECT_EQ(second, (Lines{"@6 resolution raise", "@6 key 42 30 2",
                           "@10 trace g_iCurAction= 2,start=2,end=3\n", "@10 resolution restore"}));
}

// Only a stop releases held keys. Here the macro runs to its end, so no release follows the press.
TEST_F(MacroPlayerTest, APressedKeyNeverReleasedStaysDownAfterANormalEnd) {
  SetMacro(0, 1, {{0xE0, kPress, 20}});  // left Ctrl
  Start(0);
  RunPostedRequests();
  EXPECT_EQ(TimedLines(sink_), Played({"@0 key 11 1D 0"}, 20, "g_iCurAction= 0,start=0,end=1\n"));
}

// delayMs is the delay stored in the press of A, and events are the lines that A alone causes; the
// test adds the press of B and the closing lines.
struct TypematicCase {
  std::uint16_t delayMs;
  Lines events;  // the next action, B, comes at the press's stored delay
};

class MacroTypematicTest : public ::testing::TestWithParam<TypematicCase> {};

TEST_P(MacroTypematicTest, LongKeyPressRepeatsEvery33MsAfter500UntilItsDelayIsOver) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  player.PlayMacro(Slots({{kKeyA, kPress, GetParam().delayMs}, {kKeyB, kPress, 4}}), 0, 2, 1);
  // A stored delay of 0 is played as 1 ms.
  const int bAt = GetParam().delayMs == 0 ? 1 : GetParam().delayMs;
  Lines events = GetParam().events;
  // AtTime takes microseconds.
  events.push_back(AtTime(bAt * 1000u) + "key 42 30 0");
  EXPECT_EQ(TimedLines(sink), Played(events, bAt + 4, "g_iCurAction= 1,start=0,end=2\n"));
}

// A repeat is a release and a press at the same time, and it is sent only if its time lies before
// the end of the delay. So 500 gives none and 501 gives one at 500; 533 still gives one and 534
// adds the pair at 533. With 600 the last pair comes at 500 + 3 * 33 = 599.
INSTANTIATE_TEST_SUITE_P(
    Delays, MacroTypematicTest,
    ::testing::Values(
        TypematicCase{0, {"@0 key 41 1E 0"}}, TypematicCase{500, {"@0 key 41 1E 0"}},
        TypematicCase{501, {"@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0"}},
        TypematicCase{533, {"@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0"}},
        TypematicCase{534,
                      {"@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0", "@533 key 41 1E 2",
                       "@533 key 41 1E 0"}},
        TypematicCase{600,
                      {"@0 key 41 1E 0", "@500 key 41 1E 2", "@500 key 41 1E 0", "@533 key 41 1E 2",
                       "@533 key 41 1E 0", "@566 key 41 1E 2", "@566 key 41 1E 0",
                       "@599 key 41 1E 2", "@599 key 41 1E 0"}}));

// The expected sink lines without their time: virtual key and scan code in hex, then the flags, 0
// for down and 2 for up.
struct KeyCase {
  std::uint8_t code;
  std::string press;
  std::string release;
};

class MacroKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Sided modifiers go out as the generic ones; no key is sent as extended.
TEST_P(MacroKeyTest, SendsTheFoldedKeyWithItsScanCode) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  player.PlayMacro(Slots({{GetParam().code, kPress, 5}, {GetParam().code, kRelease, 6}}), 0, 2, 1);
  EXPECT_EQ(TimedLines(sink), Played({"@0 " + GetParam().press, "@5 " + GetParam().release}, 11,
                                     "g_iCurAction= 1,start=0,end=2\n"));
}

// Both Shift codes give the same lines. Code 0x32 has no key, yet it is sent as key 0 with scan
// code 0 and its delays are still waited.
INSTANTIATE_TEST_SUITE_P(Codes, MacroKeyTest,
                         ::testing::Values(KeyCase{0xE1, "key 10 2A 0", "key 10 2A 2"},
                                           KeyCase{0xE5, "key 10 2A 0", "key 10 2A 2"},
                                           KeyCase{0xE4, "key 11 1D 0", "key 11 1D 2"},
                                           KeyCase{0xE6, "key 12 38 0", "key 12 38 2"},
                                           KeyCase{0xE3, "key 5B 5B 0", "key 5B 5B 2"},
                                           KeyCase{0xE7, "key 5C 5C 0", "key 5C 5C 2"},
                                           KeyCase{0x4F, "key 27 4D 0", "key 27 4D 2"},
                                           KeyCase{0x4C, "key 2E 53 0", "key 2E 53 2"},
                                           KeyCase{0x32, "key 00 00 0", "key 00 00 2"}));

struct MouseCase {
  std::uint8_t code;
  std::string press;
  std::string release;
};

class MacroMouseTest : public ::testing::TestWithParam<MouseCase> {};

// Mouse presses never repeat, however long they are held.
TEST_P(MacroMouseTest, PressesAndReleasesTheButton) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  // A key held for 600 ms would repeat from 500 on. The release's delay of 0 counts as 1 ms, hence
  // the end at 601.
  player.PlayMacro(Slots({{GetParam().code, kPress, 600}, {GetParam().code, kRelease, 0}}), 0, 2,
                   1);
  EXPECT_EQ(TimedLines(sink), Played({"@0 " + GetParam().press, "@600 " + GetParam().release}, 601,
                                     "g_iCurAction= 1,start=0,end=2\n"));
}

// Codes 243 and 244 share the flags 80 and 100; only the data value, 2 or 1, tells the two buttons
// apart.
INSTANTIATE_TEST_SUITE_P(Buttons, MacroMouseTest,
                         ::testing::Values(MouseCase{240, "mouse 2 0", "mouse 4 0"},
                                           MouseCase{241, "mouse 8 0", "mouse 10 0"},
                                           MouseCase{242, "mouse 20 0", "mouse 40 0"},
                                           MouseCase{243, "mouse 80 2", "mouse 100 2"},
                                           MouseCase{244, "mouse 80 1", "mouse 100 1"}));

// The kinds 0, 3 and 7 are neither press nor release. A goes down at 0 and its delay of 40 is
// skipped; the mouse code sends nothing but waits its 40, so B goes down at 40 and the playback
// ends there.
TEST(MacroPlayer, OtherKindsPressAKeyWithoutWaitingAndOnlyWaitForAMouseCode) {
  plat::RecordingInputSink sink;
  MacroPlayer player(sink);
  player.PlayMacro(Slots({{kKeyA, 0, 40}, {240, 3, 40}, {kKeyB, 7, 0}}), 0, 3, 1);
  EXPECT_EQ(TimedLines(sink),
            Played({"@0 key 41 1E 0", "@40 key 42 30 0"}, 40, "g_iCurAction= 2,start=0,end=3\n"));
}

}  // namespace
