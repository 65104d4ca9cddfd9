#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "input/KeyCodeTable.h"
#include "platform/portable/RecordingInputSink.h"

namespace {

// A layout that is not US: answers every scan code with a fixed key and
// remembers what it was asked.
class OtherLayoutSink : public plat::RecordingInputSink {
 public:
  std::uint32_t ScanToVk(std::uint32_t scanCode) override {
    asked.push_back(scanCode);
    return 0x5A;
  }
  std::vector<std::uint32_t> asked;
};

TEST(KeyCodeTable, RowsAreInStrictCodeOrderWithoutEmptyRows) {
  for (int i = 1; i < kKeyCodeCount; ++i) {
    EXPECT_LT(KeyCodeTable[i - 1].code, KeyCodeTable[i].code) << "row " << i;
  }
  EXPECT_EQ(KeyCodeTable[0].code, 0x04);
  EXPECT_EQ(KeyCodeTable[kKeyCodeCount - 1].code, 244);
}

// Through a US layout every scan code of rows 4-69 must land on the key of
// the row's own virtual-key column.
TEST(KeyCodeTable, ScanCodedRowsMatchTheirUsKeysThroughAUsLayout) {
  plat::RecordingInputSink sink;
  int scanCodedRows = 0;
  for (const KeyCodeEntry& row : KeyCodeTable) {
    if (row.code < 0x04 || row.code > 0x45 || row.virtualKey == 0) continue;
    ++scanCodedRows;
    EXPECT_EQ(sink.ScanToVk(row.scanCode), row.virtualKey) << "code " << int{row.code};
  }
  EXPECT_EQ(scanCodedRows, 65);  // 0x04-0x45 without 0x32
}

struct CodeCase {
  std::uint8_t code;
  std::uint8_t vk;
};

struct KeyRow {
  std::uint8_t code;
  std::uint8_t scanCode;  // 0 for the rows looked up by virtual key
  std::uint8_t vk;        // for a scan-coded row: its key on a US layout
};

// Every row of the key-code table as written down for it: the scan code
// that codes 4-69 are looked up by (with the US key it gives), the virtual
// key of the other codes.
const KeyRow kKeyRows[] = {
    {0x04, 0x1E, 0x41},  // A
    {0x05, 0x30, 0x42},  // B
    {0x06, 0x2E, 0x43},  // C
    {0x07, 0x20, 0x44},  // D
    {0x08, 0x12, 0x45},  // E
    {0x09, 0x21, 0x46},  // F
    {0x0A, 0x22, 0x47},  // G
    {0x0B, 0x23, 0x48},  // H
    {0x0C, 0x17, 0x49},  // I
    {0x0D, 0x24, 0x4A},  // J
    {0x0E, 0x25, 0x4B},  // K
    {0x0F, 0x26, 0x4C},  // L
    {0x10, 0x32, 0x4D},  // M
    {0x11, 0x31, 0x4E},  // N
    {0x12, 0x18, 0x4F},  // O
    {0x13, 0x19, 0x50},  // P
    {0x14, 0x10, 0x51},  // Q
    {0x15, 0x13, 0x52},  // R
    {0x16, 0x1F, 0x53},  // S
    {0x17, 0x14, 0x54},  // T
    {0x18, 0x16, 0x55},  // U
    {0x19, 0x2F, 0x56},  // V
    {0x1A, 0x11, 0x57},  // W
    {0x1B, 0x2D, 0x58},  // X
    {0x1C, 0x15, 0x59},  // Y
    {0x1D, 0x2C, 0x5A},  // Z
    {0x1E, 0x02, 0x31},  // 1
    {0x1F, 0x03, 0x32},  // 2
    {0x20, 0x04, 0x33},  // 3
    {0x21, 0x05, 0x34},  // 4
    {0x22, 0x06, 0x35},  // 5
    {0x23, 0x07, 0x36},  // 6
    {0x24, 0x08, 0x37},  // 7
    {0x25, 0x09, 0x38},  // 8
    {0x26, 0x0A, 0x39},  // 9
    {0x27, 0x0B, 0x30},  // 0
    {0x28, 0x1C, 0x0D},  // Enter
    {0x29, 0x01, 0x1B},  // Escape
    {0x2A, 0x0E, 0x08},  // Backspace
    {0x2B, 0x0F, 0x09},  // Tab
    {0x2C, 0x39, 0x20},  // Space
    {0x2D, 0x0C, 0xBD},  // -
    {0x2E, 0x0D, 0xBB},  // =
    {0x2F, 0x1A, 0xDB},  // [
    {0x30, 0x1B, 0xDD},  // ]
    {0x31, 0x2B, 0xDC},  // backslash
    {0x33, 0x27, 0xBA},  // ;
    {0x34, 0x28, 0xDE},  // '
    {0x35, 0x29, 0xC0},  // `
    {0x36, 0x33, 0xBC},  // ,
    {0x37, 0x34, 0xBE},  // .
    {0x38, 0x35, 0xBF},  // /
    {0x39, 0x3A, 0x14},  // Caps Lock
    {0x3A, 0x3B, 0x70},  // F1
    {0x3B, 0x3C, 0x71},  // F2
    {0x3C, 0x3D, 0x72},  // F3
    {0x3D, 0x3E, 0x73},  // F4
    {0x3E, 0x3F, 0x74},  // F5
    {0x3F, 0x40, 0x75},  // F6
    {0x40, 0x41, 0x76},  // F7
    {0x41, 0x42, 0x77},  // F8
    {0x42, 0x43, 0x78},  // F9
    {0x43, 0x44, 0x79},  // F10
    {0x44, 0x57, 0x7A},  // F11
    {0x45, 0x58, 0x7B},  // F12
    {0x46, 0x00, 0x2C},  // Print Screen
    {0x47, 0x00, 0x91},  // Scroll Lock
    {0x48, 0x00, 0x13},  // Pause
    {0x49, 0x00, 0x2D},  // Insert
    {0x4A, 0x00, 0x24},  // Home
    {0x4B, 0x00, 0x21},  // Page Up
    {0x4C, 0x00, 0x2E},  // Delete
    {0x4D, 0x00, 0x23},  // End
    {0x4E, 0x00, 0x22},  // Page Down
    {0x4F, 0x00, 0x27},  // Right
    {0x50, 0x00, 0x25},  // Left
    {0x51, 0x00, 0x28},  // Down
    {0x52, 0x00, 0x26},  // Up
    {0x53, 0x00, 0x90},  // Num Lock
    {0x54, 0x00, 0x6F},  // keypad /
    {0x55, 0x00, 0x6A},  // keypad *
    {0x56, 0x00, 0x6D},  // keypad -
    {0x57, 0x00, 0x6B},  // keypad +
    {0x58, 0x00, 0x6C},  // keypad Enter
    {0x59, 0x00, 0x61},  // keypad 1
    {0x5A, 0x00, 0x62},  // keypad 2
    {0x5B, 0x00, 0x63},  // keypad 3
    {0x5C, 0x00, 0x64},  // keypad 4
    {0x5D, 0x00, 0x65},  // keypad 5
    {0x5E, 0x00, 0x66},  // keypad 6
    {0x5F, 0x00, 0x67},  // keypad 7
    {0x60, 0x00, 0x68},  // keypad 8
    {0x61, 0x00, 0x69},  // keypad 9
    {0x62, 0x00, 0x60},  // keypad 0
    {0x63, 0x00, 0x6E},  // keypad .
    {0x65, 0x00, 0x5D},  // Application
    {0xE0, 0x00, 0xA2},  // left Ctrl
    {0xE1, 0x00, 0xA0},  // left Shift
    {0xE2, 0x00, 0xA4},  // left Alt
    {0xE3, 0x00, 0x5B},  // left GUI
    {0xE4, 0x00, 0xA3},  // right Ctrl
    {0xE5, 0x00, 0xA1},  // right Shift
    {0xE6, 0x00, 0xA5},  // right Alt
    {0xE7, 0x00, 0x5C},  // right GUI
    {240, 0x00, 240},    // mouse button
    {241, 0x00, 241},    // mouse button
    {242, 0x00, 242},    // mouse button
    {243, 0x00, 243},    // mouse button
    {244, 0x00, 244},    // mouse button
};

TEST(CodeToVirtualKey, EveryRowOfTheTable) {
  for (const KeyRow& row : kKeyRows) {
    plat::RecordingInputSink us;
    const VirtualKeyLookup lookup = CodeToVirtualKey(row.code, us);
    EXPECT_TRUE(lookup.found) << int{row.code};
    EXPECT_EQ(lookup.vk, row.vk) << int{row.code};
    OtherLayoutSink other;
    const VirtualKeyLookup moved = CodeToVirtualKey(row.code, other);
    if (row.scanCode != 0) {
      EXPECT_EQ(other.asked, std::vector<std::uint32_t>{row.scanCode}) << int{row.code};
      EXPECT_EQ(moved.vk, 0x5A) << int{row.code};
    } else {
      EXPECT_TRUE(other.asked.empty()) << int{row.code};
      EXPECT_EQ(moved.vk, row.vk) << int{row.code};
    }
  }
  // With the codes that have no key (below), nothing else is sent.
  const auto sent = std::count_if(KeyCodeTable, KeyCodeTable + kKeyCodeCount,
                                  [](const KeyCodeEntry& row) { return row.virtualKey != 0; });
  EXPECT_EQ(std::size(kKeyRows), static_cast<std::size_t>(sent));
}

TEST(CodeToVirtualKey, CodesWithoutARowAreNotFound) {
  plat::RecordingInputSink sink;
  // 0x32 and 0x68-0x73 have a name but no key.
  for (int code : {0x00, 0x01, 0x03, 0x32, 0x64, 0x66, 0x68, 0x73, 0xDF, 0xE8, 239, 245, 255}) {
    const VirtualKeyLookup lookup = CodeToVirtualKey(static_cast<std::uint8_t>(code), sink);
    EXPECT_FALSE(lookup.found) << code;
    EXPECT_EQ(lookup.vk, 0) << code;
  }
}

TEST(CodeToVirtualKey, LetterAndDigitRowsFollowTheActiveLayout) {
  OtherLayoutSink sink;
  EXPECT_EQ(CodeToVirtualKey(0x1C, sink).vk, 0x5A);  // Y position
  EXPECT_EQ(CodeToVirtualKey(0x45, sink).vk, 0x5A);  // F12, last scan-coded row
  EXPECT_EQ(sink.asked, (std::vector<std::uint32_t>{0x15, 0x58}));
}

TEST(CodeToVirtualKey, OtherRowsIgnoreTheLayout) {
  OtherLayoutSink sink;
  EXPECT_EQ(CodeToVirtualKey(0x46, sink).vk, 0x2C);
  EXPECT_EQ(CodeToVirtualKey(0xE1, sink).vk, 0xA0);
  EXPECT_TRUE(sink.asked.empty());
}

TEST(GenericModifier, FoldsSidedShiftCtrlAltOnly) {
  const CodeCase cases[] = {{0xA0, 0x10}, {0xA1, 0x10}, {0xA2, 0x11}, {0xA3, 0x11},
                            {0xA4, 0x12}, {0xA5, 0x12}, {0x5B, 0x5B}, {0x5C, 0x5C},
                            {0x10, 0x10}, {0x41, 0x41}, {0x00, 0x00}, {0xA6, 0xA6}};
  for (const CodeCase& c : cases) EXPECT_EQ(GenericModifier(c.code), c.vk) << int{c.code};
}

}  // namespace
