#include <gtest/gtest.h>

#include <cstdint>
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
    if (row.code < 0x04 || row.code > 0x45) continue;
    ++scanCodedRows;
    EXPECT_EQ(sink.ScanToVk(row.scanCode), row.virtualKey) << "code " << int{row.code};
  }
  EXPECT_EQ(scanCodedRows, 65);  // 0x04-0x45 without 0x32
}

struct CodeCase {
  std::uint8_t code;
  std::uint8_t vk;
};

class CodeToVirtualKeyUs : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeToVirtualKeyUs, FindsTheKey) {
  plat::RecordingInputSink sink;
  const VirtualKeyLookup lookup = CodeToVirtualKey(GetParam().code, sink);
  EXPECT_TRUE(lookup.found);
  EXPECT_EQ(lookup.vk, GetParam().vk);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CodeToVirtualKeyUs,
    ::testing::Values(
        CodeCase{0x04, 0x41}, CodeCase{0x1D, 0x5A}, CodeCase{0x1E, 0x31}, CodeCase{0x27, 0x30},
        CodeCase{0x28, 0x0D}, CodeCase{0x2C, 0x20}, CodeCase{0x31, 0xDC}, CodeCase{0x33, 0xBA},
        CodeCase{0x38, 0xBF}, CodeCase{0x39, 0x14}, CodeCase{0x3A, 0x70}, CodeCase{0x44, 0x7A},
        CodeCase{0x45, 0x7B}, CodeCase{0x46, 0x2C}, CodeCase{0x48, 0x13}, CodeCase{0x4F, 0x27},
        CodeCase{0x52, 0x26}, CodeCase{0x58, 0x6C}, CodeCase{0x59, 0x61}, CodeCase{0x61, 0x69},
        CodeCase{0x62, 0x60}, CodeCase{0x63, 0x6E}, CodeCase{0x65, 0x5D}, CodeCase{0xE0, 0xA2},
        CodeCase{0xE1, 0xA0}, CodeCase{0xE3, 0x5B}, CodeCase{0xE5, 0xA1}, CodeCase{0xE7, 0x5C},
        CodeCase{240, 240}, CodeCase{243, 243}, CodeCase{244, 244}));

TEST(CodeToVirtualKey, CodesWithoutARowAreNotFound) {
  plat::RecordingInputSink sink;
  for (int code : {0x00, 0x01, 0x03, 0x32, 0x64, 0x66, 0xDF, 0xE8, 239, 245, 255}) {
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
