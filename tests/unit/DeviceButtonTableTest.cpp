/*
 * Checks BuildButtonData, which turns the button records of one profile into a table of four bytes
 * per button and, for macros and shortcuts, a 128-byte block in a numbered slot. The fixture
 * zeroes the source records and fills the staging area with a marker byte, so a test can tell what
 * was written from what was left alone. Tests fill in records, build, then read back table
 * entries, slot bytes and ready flags. Helpers count slots from 1, while the staging arrays are
 * indexed from 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "MacroCodes.h"
#include "device/ButtonTable.h"

namespace {

using Entry = std::array<int, 4>;
using Bytes = std::vector<int>;

// Differs from 0 and from 1, the value a built macro leaves in MacroReady, so neither a cleared
// flag nor a set one can pass for an untouched slot.
constexpr std::uint8_t kSentinel = 0xEE;

class ButtonTableTest : public testing::Test {
 protected:
  // All-zero records mean FunctionType 0 on every button, which builds to an entry of four zeros,
  // so a test sets up only the buttons it cares about.
  ButtonTableTest() : block_(new ProfileData()), staging_(new UploadStaging()) {
    std::memset(block_.get(), 0, sizeof(ProfileData));
    // Whatever BuildButtonData does not write must keep this.
    std::memset(staging_.get(), kSentinel, sizeof(UploadStaging));
  }

  MacroKeyInfo& Button(int k, int b) { return block_->Profiles[k].MacroKeyInfo[b]; }

  void SetAction(MacroKeyInfo& record, int i, std::uint8_t code, std::uint8_t kind,
                 std::uint16_t delayMs) {
    record.Actions[i] = MacroAction{code, kind, delayMs};
  }

  // Makes button b a user macro and hands back its record for the actions to be filled in. Actions
  // already in the record stay, so a count larger than the number of actions set picks up whatever
  // is there.
  MacroKeyInfo& UserMacro(int k, int b, std::int32_t repeatCount, int actionCount) {
    MacroKeyInfo& record = Button(k, b);
    record.FunctionType = 16;
    record.RepeatCount = repeatCount;
    record.ActionCount = static_cast<std::uint16_t>(actionCount);
    return record;
  }

  // The bytes are widened to int so that expected entries can hold computed values, such as a
  // MacroNumber, without casts.
  Entry EntryOf(int b) const {
    const std::uint8_t* entry = staging_->ButtonTable + 4 * b;
    return {entry[0], entry[1], entry[2], entry[3]};
  }

  // The block of a macro slot up to and including its last nonzero byte.
  Bytes UsedBytes(int macroNumber) const {
    const std::uint8_t* slot = staging_->MacroBlock[macroNumber - 1];
    // Zeros at the end are trimmed, so an expected list has to end in a nonzero byte, and an
    // untouched slot comes back as all 128 marker bytes.
    int end = 128;
    while (end > 0 && slot[end - 1] == 0) --end;
    return Bytes(slot, slot + end);
  }

  // Looks at the ready flag as well as the block, since setting the flag alone would already mark
  // the slot as filled.
  bool SlotUntouched(int macroNumber) const {
    for (int i = 0; i < 128; ++i) {
      if (staging_->MacroBlock[macroNumber - 1][i] != kSentinel) return false;
    }
    return staging_->MacroReady[macroNumber - 1] == kSentinel;
  }

  // Builds profile 0 into the same staging area without clearing it. In a loop over cases each
  // build therefore has to overwrite the entry left by the one before.
  Entry EntryForType(int functionType, int b = 0) {
    Button(0, b).FunctionType = static_cast<std::uint8_t>(functionType);
    BuildButtonData(*block_, 0, *staging_);
    return EntryOf(b);
  }

  std::unique_ptr<ProfileData> block_;
  std::unique_ptr<UploadStaging> staging_;
};

// The number is 16 * profile + button + 1: button 3 of profile 1 gives 16 + 3 + 1 = 20, and the
// last button of profile 3 gives 48 + 15 + 1 = 64.
TEST(MacroNumber, SixteenSlotsPerProfile) {
  EXPECT_EQ(MacroNumber(0, 0), 1);
  EXPECT_EQ(MacroNumber(1, 3), 20);
  EXPECT_EQ(MacroNumber(3, 15), 64);
}

TEST(UploadStaging, ClearZeroesEverything) {
  auto staging = std::make_unique<UploadStaging>();
  // Filled with a nonzero pattern first, so the zeros found afterwards can only come from Clear.
  std::memset(staging.get(), 0x5A, sizeof(UploadStaging));
  staging->Clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(staging.get());
  for (std::size_t i = 0; i < sizeof(UploadStaging); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(ButtonTableTest, FixedRowsAndTypesNotInTheTable) {
  struct Case {
    int functionType;
    Entry entry;
  };
  // The rows of zeros are types without an entry of their own. They run after type 87 has left
  // 0x4E in the same place, so they also prove that zeros are written and not merely left over.
  // 255 is the largest type the byte can hold.
  const Case cases[] = {
      {1, {1, 0, 0xF0, 0}},  {3, {1, 0, 0xF2, 0}},      {4, {10, 0xF0, 0x32, 2}},
      {6, {6, 0, 0, 0}},     {7, {1, 0, 0xF4, 0}},      {8, {1, 0, 0xF3, 0}},
      {12, {4, 0, 4, 0}},    {13, {7, 0, 3, 0}},        {15, {7, 0, 2, 0}},
      {25, {3, 0, 0x83, 1}}, {32, {3, 0, 0xEA, 0}},     {35, {3, 0, 0x2A, 2}},
      {42, {3, 0, 0x21, 2}}, {80, {10, 0xF0, 0x32, 3}}, {81, {5, 0, 1, 0}},
      {83, {5, 0, 3, 0}},    {86, {0, 0, 0x4B, 0}},     {87, {0, 0, 0x4E, 0}},
      {0, {0, 0, 0, 0}},     {18, {0, 0, 0, 0}},        {20, {0, 0, 0, 0}},
      {23, {0, 0, 0, 0}},    {24, {0, 0, 0, 0}},        {43, {0, 0, 0, 0}},
      {47, {0, 0, 0, 0}},    {59, {0, 0, 0, 0}},        {63, {0, 0, 0, 0}},
      {71, {0, 0, 0, 0}},    {79, {0, 0, 0, 0}},        {88, {0, 0, 0, 0}},
      {99, {0, 0, 0, 0}},    {255, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryForType(c.functionType, 7), c.entry) << "FunctionType " << c.functionType;
  }
}

TEST_F(ButtonTableTest, KeyCombinationTakesKeyAndShiftedModifiers) {
  MacroKeyInfo& record = Button(0, 2);
  record.ActionCount = 300;  // not read for a key combination
  // The first byte is copied to entry byte 2. The second is shifted right by one for entry byte 1,
  // so 0x05 becomes 0x02 and its lowest bit is dropped. The 0x77 bytes must not show up anywhere.
  const std::uint8_t keyCombination[4] = {0x06, 0x05, 0x77, 0x77};
  std::memcpy(record.Actions, keyCombination, sizeof keyCombination);
  EXPECT_EQ(EntryForType(5, 2), (Entry{0, 0x02, 0x06, 0}));
  EXPECT_TRUE(SlotUntouched(MacroNumber(0, 2)));
}

TEST_F(ButtonTableTest, FunctionWithParametersUsesBoth) {
  struct Case {
    std::int32_t param1, param2;
    Entry entry;
  };
  // The last entry byte is the low eight bits of param1, so 0x1FF gives 0xFF. The byte before it
  // is half of param2, rounded down: 9 gives 4, and 0x300 gives 0x180, cut to 0x80. The negative
  // -8 gives 2, not its half.
  const Case cases[] = {
      {3, 4, {10, 0xF0, 2, 3}},         {3, 9, {10, 0xF0, 4, 3}},        {3, 5, {10, 0xF0, 2, 3}},
      {0x1FF, -8, {10, 0xF0, 2, 0xFF}}, {1, 0x300, {10, 0xF0, 0x80, 1}},
  };
  for (const Case& c : cases) {
    Button(0, 5).FunctionParam1 = c.param1;
    Button(0, 5).FunctionParam2 = c.param2;
    EXPECT_EQ(EntryForType(21, 5), c.entry) << "params " << c.param1 << ", " << c.param2;
  }
}

TEST_F(ButtonTableTest, OtgSpeedHalvedIntoBothBytes) {
  struct Case {
    std::int32_t otgSpeed;
    int half;
  };
  // Halving rounds toward zero and keeps the low eight bits: 21 gives 10, -3 gives -1 or 0xFF (a
  // right shift would give 0xFE), and 600 gives 300 = 0x12C, cut to 0x2C.
  const Case cases[] = {{10, 5}, {21, 10}, {0, 0}, {-3, 0xFF}, {600, 0x2C}};
  for (const Case& c : cases) {
    block_->Profiles[0].OTGSpeed = c.otgSpeed;
    EXPECT_EQ(EntryForType(22, 1), (Entry{10, 0, c.half, c.half})) << "OTGSpeed " << c.otgSpeed;
  }
}

TEST_F(ButtonTableTest, OpenProgramCarriesTheButtonNumber) {
  // The last byte is the button index plus one, so index 4 is sent as 5.
  EXPECT_EQ(EntryForType(17, 4), (Entry{6, 0, 0, 5}));
}

TEST_F(ButtonTableTest, UserMacroEntryAndBlock) {
  MacroKeyInfo& record = UserMacro(1, 3, 2, 2);
  SetAction(record, 0, 0x04, kPress, 100);
  SetAction(record, 1, 0x04, kRelease, 0);
  BuildButtonData(*block_, 1, *staging_);
  EXPECT_EQ(EntryOf(3), (Entry{9, 0, 20, 2}));
  // The block opens with the repeat count, high byte first, followed by the actions. A delay of
  // 100 ms is 10 units of 10 ms with the lowest bit set, hence 0x0B; the release adds 0x80 to a
  // delay byte of 0x01.
  EXPECT_EQ(UsedBytes(20), (Bytes{0x00, 0x02, 0x0B, 0x04, 0x81, 0x04}));
  for (int n = 1; n <= 64; ++n) {
    if (n == 20) continue;
    EXPECT_TRUE(SlotUntouched(n)) << "slot " << n;
  }
  // Slot 20 has its flag at index 19.
  EXPECT_EQ(staging_->MacroReady[19], 1);
}

TEST_F(ButtonTableTest, EachActionAsTwoOrFourBytes) {
  struct Case {
    std::uint16_t delayMs;
    std::uint8_t kind;
    Bytes event;
  };
  // Below 1280 ms an action takes two bytes: delay / 10 with bit 0 set, then the code, so 20 ms
  // gives 2 | 1 = 3. From 1280 ms on, delay / 10 would reach 128 and run into bit 7, which marks a
  // release, so the action takes four bytes and the third holds delay / 50: 1280 gives 25 = 0x19,
  // and 65535 gives 1310 = 0x51E, cut to 0x1E. A kind other than kPress, here 0, is treated as a
  // release.
  const Case cases[] = {
      {2000, kPress, {0x01, 0x04, 0x28, 0x02}},
      {1279, kPress, {0x7F, 0x04}},
      {1280, kPress, {0x01, 0x04, 0x19, 0x02}},
      {1280, kRelease, {0x81, 0x04, 0x19, 0x02}},
      {20, kPress, {0x03, 0x04}},
      {0, kPress, {0x01, 0x04}},
      {19, kRelease, {0x81, 0x04}},
      {100, 0, {0x8B, 0x04}},
      {65535, kPress, {0x01, 0x04, 0x1E, 0x02}},
  };
  for (const Case& c : cases) {
    MacroKeyInfo& record = UserMacro(0, 0, 1, 1);
    SetAction(record, 0, 0x04, c.kind, c.delayMs);
    BuildButtonData(*block_, 0, *staging_);
    Bytes expected{0x00, 0x01};
    expected.insert(expected.end(), c.event.begin(), c.event.end());
    EXPECT_EQ(UsedBytes(1), expected) << "DelayMs " << c.delayMs << " Kind " << int{c.kind};
  }
}

TEST_F(ButtonTableTest, RepeatCountAsBits8To15ThenBits0To7) {
  // Bits 16 and up are lost: 0x12345 is sent as 0x23, 0x45.
  UserMacro(0, 0, 0x12345, 0);
  BuildButtonData(*block_, 0, *staging_);
  EXPECT_EQ(UsedBytes(1), (Bytes{0x23, 0x45}));
}

TEST_F(ButtonTableTest, MacroWithoutActionsStillGetsItsBlock) {
  UserMacro(2, 6, 1, 0);
  BuildButtonData(*block_, 2, *staging_);
  EXPECT_EQ(EntryOf(6), (Entry{9, 0, MacroNumber(2, 6), 0}));
  EXPECT_EQ(UsedBytes(MacroNumber(2, 6)), (Bytes{0x00, 0x01}));
  EXPECT_EQ(staging_->MacroReady[MacroNumber(2, 6) - 1], 1);
}

TEST_F(ButtonTableTest, ButtonTwelveIsAlwaysEmpty) {
  MacroKeyInfo& record = UserMacro(0, 12, 1, 1);
  SetAction(record, 0, 0x04, kPress, 0);
  // The neighbours have types of their own, to show that skipping button 12 does not shift the
  // entries after it.
  Button(0, 11).FunctionType = 1;
  Button(0, 13).FunctionType = 2;
  BuildButtonData(*block_, 0, *staging_);
  EXPECT_EQ(EntryOf(12), (Entry{0, 0, 0, 0}));
  EXPECT_EQ(EntryOf(11), (Entry{1, 0, 0xF0, 0}));
  EXPECT_EQ(EntryOf(13), (Entry{1, 0, 0xF1, 0}));
  EXPECT_TRUE(SlotUntouched(MacroNumber(0, 12)));
}

TEST_F(ButtonTableTest, TableBeyondTheSixteenEntriesIsZero) {
  BuildButtonData(*block_, 0, *staging_);
  // The sixteen entries take 64 bytes. The other 64 must be zeroed too, because they held the
  // marker before the build.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(staging_->ButtonTable[i], 0) << i;
}

TEST_F(ButtonTableTest, DefaultButtonsSetNoMacroReadyFlag) {
  const int types[16] = {1, 2, 3, 8, 7, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10};
  for (int b = 0; b < 16; ++b) Button(3, b).FunctionType = static_cast<std::uint8_t>(types[b]);
  BuildButtonData(*block_, 3, *staging_);
  // The flag of a button without a macro is left as it was, not set to 0. A caller that reuses a
  // staging area has to clear it before building, or old flags survive.
  for (int n = 1; n <= 64; ++n) EXPECT_TRUE(SlotUntouched(n)) << "slot " << n;
  EXPECT_EQ(EntryOf(15), (Entry{4, 0, 2, 0}));
}

TEST_F(ButtonTableTest, BuiltInShortcutBlocks) {
  struct Case {
    int functionType;
    int eventCount;
    Bytes block;
  };
  // Each block is repeat count 1 followed by two-byte events without delay: 0x01 presses, 0x81
  // releases, and the keys are released in reverse order. Four events make 2 + 4 * 2 = 10 bytes,
  // six make 14.
  const Case cases[] = {
      {48, 4, {0x00, 0x01, 0x01, 0xE0, 0x01, 0x06, 0x81, 0x06, 0x81, 0xE0}},
      {55, 4, {0x00, 0x01, 0x01, 0xE0, 0x01, 0x16, 0x81, 0x16, 0x81, 0xE0}},
      {56, 6, {0x00, 0x01, 0x01, 0xE0, 0x01, 0xE1, 0x01, 0x16, 0x81, 0x16, 0x81, 0xE1, 0x81, 0xE0}},
      {58, 4, {0x00, 0x01, 0x01, 0xE0, 0x01, 0x1D, 0x81, 0x1D, 0x81, 0xE0}},
      {64, 4, {0x00, 0x01, 0x01, 0xE2, 0x01, 0x3D, 0x81, 0x3D, 0x81, 0xE2}},
      {67, 6, {0x00, 0x01, 0x01, 0xE2, 0x01, 0x2C, 0x01, 0x1B, 0x81, 0x1B, 0x81, 0x2C, 0x81, 0xE2}},
      {68, 6, {0x00, 0x01, 0x01, 0xE2, 0x01, 0x2C, 0x01, 0x11, 0x81, 0x11, 0x81, 0x2C, 0x81, 0xE2}},
      {70, 4, {0x00, 0x01, 0x01, 0xE3, 0x01, 0x15, 0x81, 0x15, 0x81, 0xE3}},
      {84, 4, {0x00, 0x01, 0x01, 0xE2, 0x01, 0x2B, 0x81, 0x2B, 0x81, 0xE2}},
      {85, 4, {0x00, 0x01, 0x01, 0xE3, 0x01, 0x0F, 0x81, 0x0F, 0x81, 0xE3}},
  };
  Button(1, 9).ActionCount = 7;  // a shortcut's count comes from its row, not the record
  for (const Case& c : cases) {
    Button(1, 9).FunctionType = static_cast<std::uint8_t>(c.functionType);
    // The slot is reused from case to case. After the 14 bytes of type 56, type 58 must show 10
    // again, so the build has to zero the rest of the block.
    BuildButtonData(*block_, 1, *staging_);
    EXPECT_EQ(EntryOf(9), (Entry{9, 0, MacroNumber(1, 9), c.eventCount}))
        << "FunctionType " << c.functionType;
    EXPECT_EQ(UsedBytes(MacroNumber(1, 9)), c.block) << "FunctionType " << c.functionType;
  }
}

// 40 actions of 2,000 ms need 160 bytes; 31 whole events fill 124 of the 126.
TEST_F(ButtonTableTest, MacroTooLongForTheBlockIsCutAfterItsLastWholeEvent) {
  MacroKeyInfo& record = UserMacro(0, 0, 1, 40);
  for (int i = 0; i < 40; ++i) SetAction(record, i, 0x04, i % 2 == 0 ? kPress : kRelease, 2000);
  SetAction(record, 32, 0x05, kPress, 0);  // would fit in the last two bytes, but comes later
  BuildButtonData(*block_, 0, *staging_);
  Bytes expected{0x00, 0x01};
  for (int i = 0; i < 31; ++i) {
    const Bytes event{i % 2 == 0 ? 0x01 : 0x81, 0x04, 0x28, 0x02};
    expected.insert(expected.end(), event.begin(), event.end());
  }
  EXPECT_EQ(UsedBytes(1), expected);
  // The entry still says 40 actions although 31 events fit into the block.
  EXPECT_EQ(EntryOf(0), (Entry{9, 0, 1, 40}));
  // The overlong macro must not run on into the slot of the next button.
  EXPECT_TRUE(SlotUntouched(2));
}

TEST_F(ButtonTableTest, MacroThatFillsTheBlockExactlyIsKeptWhole) {
  MacroKeyInfo& record = UserMacro(0, 1, 1, 40);
  for (int i = 0; i < 23; ++i) SetAction(record, i, 0x10, kPress, 1280);  // 92 bytes
  for (int i = 23; i < 40; ++i) SetAction(record, i, 0x11, kRelease, 0);  // 34 bytes
  BuildButtonData(*block_, 0, *staging_);
  // 2 + 92 + 34 bytes make exactly 128. The last four bytes are read directly: they are the final
  // two releases, which a limit set one event too low would lose.
  const std::uint8_t* slot = staging_->MacroBlock[MacroNumber(0, 1) - 1];
  EXPECT_EQ(slot[124], 0x81);
  EXPECT_EQ(slot[125], 0x11);
  EXPECT_EQ(slot[126], 0x81);
  EXPECT_EQ(slot[127], 0x11);
  EXPECT_TRUE(SlotUntouched(MacroNumber(0, 2)));
}

// The record holds 40 actions; what follows them (ProgramPath) is not read
// as actions, and the entry counts the 40 the block was built from.
TEST_F(ButtonTableTest, ActionCountAboveFortyReadsFortyActions) {
  // 41 is the first count above the limit, and 256 has a low byte of 0, so a count cut to eight
  // bits before being limited would give an empty macro. The 40 short actions take only 82 bytes,
  // which leaves room for a 41st to show up.
  for (int actionCount : {41, 256, 300, 65535}) {
    MacroKeyInfo& record = UserMacro(0, 0, 1, actionCount);
    for (int i = 0; i < 40; ++i) SetAction(record, i, 0x04, kPress, 0);
    std::memset(record.ProgramPath, 0x21, sizeof record.ProgramPath);
    BuildButtonData(*block_, 0, *staging_);
    Bytes expected{0x00, 0x01};
    for (int i = 0; i < 40; ++i) expected.insert(expected.end(), {0x01, 0x04});
    EXPECT_EQ(UsedBytes(1), expected) << "ActionCount " << actionCount;
    EXPECT_EQ(EntryOf(0), (Entry{9, 0, 1, 40})) << "ActionCount " << actionCount;
  }
}

TEST_F(ButtonTableTest, ProfileOutsideTheFourOnBoardOnesWritesNothing) {
  // Record 4 exists and gets a macro, so there would be something to write if the index were
  // accepted.
  UserMacro(4, 0, 1, 0);
  for (int k : {-1, 4}) BuildButtonData(*block_, k, *staging_);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(staging_.get());
  for (std::size_t i = 0; i < sizeof(UploadStaging); ++i) ASSERT_EQ(bytes[i], kSentinel) << i;
}

}  // namespace
