/*
 * Turns the button records of one profile into a table of 4-byte entries and prepares a key-event
 * block for each button whose entry has category 9. BuildButtonData drives this: a compile-time
 * index finds the starting entry for the record's type, FinishEntry fills in what depends on the
 * record, and StageMacroBlock encodes the events. Results go into the caller's UploadStaging,
 * where the table holds one profile at a time while the macro slots of all profiles stand side by
 * side. Building never takes a ready flag back, so Clear has to run before a new upload.
 */
#include "device/ButtonTable.h"

#include <cstring>
#include <iterator>

#include "device/MacroBlock.h"

namespace {

// Byte 0 is the category, bytes 1 to 3 its parameters.
struct ButtonEntry {
  std::uint8_t bytes[4];
};

struct ButtonFunctionRow {
  int functionType;
  ButtonEntry entry;
};

constexpr std::uint8_t kKeyboardKey = 0;
constexpr std::uint8_t kOnBoardMacro = 9;

constexpr int kFunctionWithParameters = 21;
constexpr int kFunctionOtgSpeed = 22;

// The mouse does not take a function for this button.
constexpr int kSkippedButton = 12;

// The starting entry of each FunctionType; the types handled in
// FinishEntry are completed from the record.
constexpr ButtonFunctionRow ButtonFunctionTable[] = {
    {1, {{1, 0x00, 0xF0, 0x00}}},
    {2, {{1, 0x00, 0xF1, 0x00}}},
    {3, {{1, 0x00, 0xF2, 0x00}}},
    {4, {{10, 0xF0, 0x32, 0x02}}},
    {5, {{0, 0x00, 0x00, 0x00}}},
    {6, {{6, 0x00, 0x00, 0x00}}},
    {7, {{1, 0x00, 0xF4, 0x00}}},
    {8, {{1, 0x00, 0xF3, 0x00}}},
    {9, {{4, 0x00, 0x01, 0x00}}},
    {10, {{4, 0x00, 0x02, 0x00}}},
    {11, {{4, 0x00, 0x03, 0x00}}},
    {12, {{4, 0x00, 0x04, 0x00}}},
    {13, {{7, 0x00, 0x03, 0x00}}},
    {14, {{7, 0x00, 0x01, 0x00}}},
    {15, {{7, 0x00, 0x02, 0x00}}},
    {16, {{9, 0x00, 0x00, 0x00}}},
    {17, {{6, 0x00, 0x00, 0x00}}},
    {21, {{10, 0xF0, 0x00, 0x00}}},
    {22, {{10, 0x00, 0x0A, 0x0A}}},
    {25, {{3, 0x00, 0x83, 0x01}}},
    {26, {{3, 0x00, 0xB6, 0x00}}},
    {27, {{3, 0x00, 0xB5, 0x00}}},
    {28, {{3, 0x00, 0xCD, 0x00}}},
    {29, {{3, 0x00, 0xB7, 0x00}}},
    {30, {{3, 0x00, 0xE2, 0x00}}},
    {31, {{3, 0x00, 0xE9, 0x00}}},
    {32, {{3, 0x00, 0xEA, 0x00}}},
    {33, {{3, 0x00, 0x92, 0x01}}},
    {34, {{3, 0x00, 0x8A, 0x01}}},
    {35, {{3, 0x00, 0x2A, 0x02}}},
    {36, {{3, 0x00, 0x25, 0x02}}},
    {37, {{3, 0x00, 0x24, 0x02}}},
    {38, {{3, 0x00, 0x26, 0x02}}},
    {39, {{3, 0x00, 0x94, 0x01}}},
    {40, {{3, 0x00, 0x27, 0x02}}},
    {41, {{3, 0x00, 0x23, 0x02}}},
    {42, {{3, 0x00, 0x21, 0x02}}},
    // Built-in shortcuts: byte 3 is the number of key events in the block.
    {48, {{9, 0x00, 0x00, 0x04}}},
    {49, {{9, 0x00, 0x00, 0x04}}},
    {50, {{9, 0x00, 0x00, 0x04}}},
    {51, {{9, 0x00, 0x00, 0x04}}},
    {52, {{9, 0x00, 0x00, 0x04}}},
    {53, {{9, 0x00, 0x00, 0x04}}},
    {54, {{9, 0x00, 0x00, 0x04}}},
    {55, {{9, 0x00, 0x00, 0x04}}},
    {56, {{9, 0x00, 0x00, 0x06}}},
    {57, {{9, 0x00, 0x00, 0x04}}},
    {58, {{9, 0x00, 0x00, 0x04}}},
    {64, {{9, 0x00, 0x00, 0x04}}},
    {65, {{9, 0x00, 0x00, 0x04}}},
    {66, {{9, 0x00, 0x00, 0x04}}},
    {67, {{9, 0x00, 0x00, 0x06}}},
    {68, {{9, 0x00, 0x00, 0x06}}},
    {69, {{9, 0x00, 0x00, 0x04}}},
    {70, {{9, 0x00, 0x00, 0x04}}},
    {84, {{9, 0x00, 0x00, 0x04}}},
    {85, {{9, 0x00, 0x00, 0x04}}},
    {80, {{10, 0xF0, 0x32, 0x03}}},
    {81, {{5, 0x00, 0x01, 0x00}}},
    {82, {{5, 0x00, 0x02, 0x00}}},
    {83, {{5, 0x00, 0x03, 0x00}}},
    {86, {{0, 0x00, 0x4B, 0x00}}},
    {87, {{0, 0x00, 0x4E, 0x00}}},
};
// Row numbers, here 0 to 62, are stored as std::int8_t, so the table cannot grow beyond 128 rows
// without a wider index type.
static_assert(std::size(ButtonFunctionTable) == 63);

// The row of each FunctionType, -1 for none: every upload looks up every
// button of every profile. A row beyond the last type fails to compile.
constexpr int kLastFunctionType = 87;
struct FunctionRows {
  std::int8_t row[kLastFunctionType + 1];
};

// Everything starts at -1 because 0 is a real row, that of type 1. The table is walked backwards
// so that, if a type were listed twice, the earlier row would be written last and stay.
constexpr FunctionRows MakeFunctionRows() {
  FunctionRows rows{};
  for (std::int8_t& row : rows.row) row = -1;
  for (int i = static_cast<int>(std::size(ButtonFunctionTable)) - 1; i >= 0; --i) {
    rows.row[ButtonFunctionTable[i].functionType] = static_cast<std::int8_t>(i);  // first wins
  }
  return rows;
}

constexpr FunctionRows kFunctionRows = MakeFunctionRows();

// The range is tested before the index is read, so any stored number is acceptable here. Type 86
// gives {0, 0, 0x4B, 0}; type 20 has no row and gives four zero bytes.
ButtonEntry StartingEntry(int functionType) {
  if (functionType < 0 || functionType > kLastFunctionType || kFunctionRows.row[functionType] < 0) {
    return ButtonEntry{{kKeyboardKey, 0, 0, 0}};
  }
  return ButtonFunctionTable[kFunctionRows.row[functionType]].entry;
}

// Bytes 38 to 41 of the record: the key code, then the modifier bits
// (bit 0 "no modifier", then Shift, Ctrl, Alt, Windows key).
void PutKeyCombination(const MacroKeyInfo& record, ButtonEntry& entry) {
  // For this function type the action area holds no actions; its first bytes are read raw, and
  // only the first two are used.
  std::uint8_t keyCombination[4];
  std::memcpy(keyCombination, record.Actions, sizeof keyCombination);
  // The shift drops the "no modifier" bit and moves the others down one place: Shift with Ctrl is
  // stored as 0x06 and sent as 0x03.
  entry.bytes[1] = static_cast<std::uint8_t>(keyCombination[1] >> 1);
  entry.bytes[2] = keyCombination[0];
}

// Overwrites only the bytes that depend on the record, the profile or the button position; the
// category in byte 0 stays as the table gave it. Types without a case go out exactly as their row
// stands.
void FinishEntry(const ProfileRecord& profile, const MacroKeyInfo& record, int button,
                 ButtonEntry& entry) {
  switch (record.FunctionType) {
    case kFunctionKeyCombination:
      PutKeyCombination(record, entry);
      break;
    case kFunctionMacro:
      // Uses the same clamped count that EncodeUserMacro loops over, so an oversized ActionCount
      // cannot make this byte disagree with that limit.
      entry.bytes[3] = static_cast<std::uint8_t>(UsableActionCount(record));
      break;
    case kFunctionOpenProgram:
      entry.bytes[3] = static_cast<std::uint8_t>(button + 1);
      break;
    case kFunctionWithParameters:
      // The halved value never drops below 2: 4 or less, negatives included, gives 2, 5 also gives
      // 2, and 100 gives 50.
      entry.bytes[2] = record.FunctionParam2 > 4
                           ? static_cast<std::uint8_t>(record.FunctionParam2 / 2)
                           : std::uint8_t{2};
      entry.bytes[3] = static_cast<std::uint8_t>(record.FunctionParam1);
      break;
    case kFunctionOtgSpeed:
      // The speed comes from the profile, not the button, so all buttons of this type in a profile
      // get the same pair: 20 gives 0x0A twice.
      entry.bytes[2] = entry.bytes[3] = static_cast<std::uint8_t>(profile.OTGSpeed / 2);
      break;
    default:
      break;
  }
}

// The encoder's result can be ignored because each category 9 type in the table is either the user
// macro or a type EncodeBuiltInShortcut knows. A new category 9 row needs a matching shortcut
// there, or an all-zero block would be staged as ready.
void StageMacroBlock(const MacroKeyInfo& record, int macroNumber, UploadStaging& staging) {
  std::uint8_t macro[128] = {};
  if (record.FunctionType == kFunctionMacro) {
    EncodeUserMacro(record, macro);
  } else {
    EncodeBuiltInShortcut(record.FunctionType, macro);
  }
  std::memcpy(staging.MacroBlock[macroNumber - 1], macro, sizeof macro);
  staging.MacroReady[macroNumber - 1] = 1;
}

}  // namespace

void UploadStaging::Clear() {
  std::memset(ButtonTable, 0, sizeof ButtonTable);
  std::memset(MacroBlock, 0, sizeof MacroBlock);
  std::memset(MacroReady, 0, sizeof MacroReady);
}

// Numbers run on across profiles and start at 1: profile index 2, button 5 gives 2 * 16 + 5 + 1 =
// 38. Array indexes are one less.
int MacroNumber(int profileIndex, int button) {
  return profileIndex * kButtonsPerProfile + button + 1;
}

void BuildButtonData(const ProfileData& block, int k, UploadStaging& staging) {
  if (k < 0 || k >= kOnBoardProfiles) return;
  const ProfileRecord& profile = block.Profiles[k];
  // Only the table is reset, since it is reused for each profile; macro slots filled for other
  // profiles must survive.
  std::memset(staging.ButtonTable, 0, sizeof staging.ButtonTable);
  for (int button = 0; button < kButtonsPerProfile; ++button) {
    // The skipped button keeps its place as four zero bytes at offset 48, so later buttons do not
    // move up.
    if (button == kSkippedButton) continue;
    const MacroKeyInfo& record = profile.MacroKeyInfo[button];
    ButtonEntry entry = StartingEntry(record.FunctionType);
    FinishEntry(profile, record, button, entry);
    const bool onBoardMacro = entry.bytes[0] == kOnBoardMacro;
    // Byte 2 links the entry to its macro block, which is later sent under the same number. It
    // must be set before the entry is copied into the table.
    if (onBoardMacro) entry.bytes[2] = static_cast<std::uint8_t>(MacroNumber(k, button));
    std::memcpy(staging.ButtonTable + 4 * button, entry.bytes, sizeof entry.bytes);
    if (onBoardMacro) StageMacroBlock(record, MacroNumber(k, button), staging);
  }
}
