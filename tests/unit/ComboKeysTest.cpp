/*
 * Checks the exact key lines that ComboPress, ComboRepeat and ComboRelease send for a packed
 * combination, without timers or button records. Each row holds one combination and its three
 * expected sequences, and each of the three tests compares one of them. Taken together, the rows
 * show the order: Ctrl, Shift, Alt and Win go down before the main key, the release runs
 * backwards, and a repeat touches the main key alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/ButtonFunctions.h"
#include "platform/portable/RecordingInputSink.h"

namespace {

using Lines = std::vector<std::string>;

struct ComboCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // As the rows show, the modifier bits are 0x02 Shift, 0x04 Ctrl, 0x08 Alt and 0x10 Win; 0x1E
  // sets all four.
  std::uint32_t combination;  // byte 0 key code, byte 1 modifier bits
  Lines press;
  Lines repeat;
  Lines release;
};

class ComboKeysTest : public ::testing::TestWithParam<ComboCase> {
 protected:
  Lines Sent(void (*sequence)(plat::InputSink&, std::uint32_t)) {
    // A new sink for each call, so a repeat or release is tested without a press before it.
    plat::RecordingInputSink sink;
    sequence(sink, GetParam().combination);
    return sink.Lines();
  }
};

TEST_P(ComboKeysTest, Press) { EXPECT_EQ(Sent(ComboPress), GetParam().press); }
TEST_P(ComboKeysTest, Repeat) { EXPECT_EQ(Sent(ComboRepeat), GetParam().repeat); }
TEST_P(ComboKeysTest, Release) { EXPECT_EQ(Sent(ComboRelease), GetParam().release); }

// A wait follows each modifier going down and precedes each one coming up. A combination without a
// main key therefore ends its press with a wait and begins its release with one.
INSTANTIATE_TEST_SUITE_P(
    Combinations, ComboKeysTest,
    ::testing::Values(
        ComboCase{"CtrlC",
                  0x0406,
                  {"key 11 1D 0", "wait 1", "key 43 2E 0"},
                  {"key 43 2E 2", "wait 1", "key 43 2E 0"},
                  {"key 43 2E 2", "wait 1", "key 11 1D 2"}},
        // Bit 0 means no modifiers, whatever else is set.
        ComboCase{"NoModifiersBitWins",
                  0x0504,
                  {"key 41 1E 0"},
                  {"key 41 1E 2", "wait 1", "key 41 1E 0"},
                  {"key 41 1E 2"}},
        ComboCase{"AllFourModifiersInTheirOrder",
                  0x1E04,
                  {"key 11 1D 0", "wait 1", "key 10 2A 0", "wait 1", "key 12 38 0", "wait 1",
                   "key 5B 5B 0", "wait 1", "key 41 1E 0"},
                  {"key 41 1E 2", "wait 1", "key 41 1E 0"},
                  {"key 41 1E 2", "wait 1", "key 5B 5B 2", "wait 1", "key 12 38 2", "wait 1",
                   "key 10 2A 2", "wait 1", "key 11 1D 2"}},
        ComboCase{"ModifiersOnly",
                  0x0C00,
                  {"key 11 1D 0", "wait 1", "key 12 38 0", "wait 1"},
                  {},
                  {"wait 1", "key 12 38 2", "wait 1", "key 11 1D 2"}},
        // A code without a row is no main key.
        ComboCase{
            "UnknownKeyCode", 0x0232, {"key 10 2A 0", "wait 1"}, {}, {"wait 1", "key 10 2A 2"}},
        // Sent as the generic Shift; a modifier as main key never repeats.
        ComboCase{"LeftShiftAsMainKey", 0x00E1, {"key 10 2A 0"}, {}, {"key 10 2A 2"}},
        ComboCase{"RightAltAsMainKey", 0x00E6, {"key 12 38 0"}, {}, {"key 12 38 2"}},
        ComboCase{"RightGuiAsMainKey", 0x00E7, {"key 5C 5C 0"}, {}, {"key 5C 5C 2"}},
        // Bits 5-7 of byte 1 and bytes 2-3 are not read.
        ComboCase{"UnreadBitsIgnored",
                  0xFFFFE004,
                  {"key 41 1E 0"},
                  {"key 41 1E 2", "wait 1", "key 41 1E 0"},
                  {"key 41 1E 2"}},
        // A mouse code goes out as the keyboard key of the same number.
        ComboCase{"MouseCodeAsMainKey",
                  0x00F0,
                  {"key F0 00 0"},
                  {"key F0 00 2", "wait 1", "key F0 00 0"},
                  {"key F0 00 2"}}),
    [](const ::testing::TestParamInfo<ComboCase>& info) { return info.param.name; });

}  // namespace
