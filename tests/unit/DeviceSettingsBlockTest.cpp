/*
 * Checks BuildSettingsBlock, which packs one profile record into a 128-byte block. A zeroed record
 * gives a known block of fixed bytes, and each test sets a few fields and compares only the
 * offsets that then differ from it. Stray writes are caught this way as well as wrong values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>

#include "device/SettingsBlock.h"

namespace {

// The block of a record whose every byte is 0: only the fixed bytes are set.
const std::uint8_t kZeroRecordBlock[128] = {
    0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 00
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 10
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 20
    0x2E, 0x10, 0x42, 0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 30
    0x0F, 0,    0x0A, 0x0A, 0x19, 0x19, 0x08, 0,    0, 0, 0, 0, 0x01, 0xC0, 0xF0, 0x03,  // 40
    0x01, 0x01, 0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 50
    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0,    0,    0,    0,     // 60
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,     // 70
};

class SettingsBlockTest : public testing::Test {
 protected:
  SettingsBlockTest() { std::memset(&record_, 0, sizeof record_); }

  // The bytes that differ from the zero record's block, by offset: a field
  // written to the wrong place shows up as an unexpected offset.
  std::map<int, int> Changes() {
    std::uint8_t block[128];
    // Filled with a value that the expected blocks do not contain, so a byte the function fails to
    // write is reported as a change.
    std::memset(block, 0xCC, sizeof block);
    BuildSettingsBlock(record_, block);
    std::map<int, int> changes;
    for (int i = 0; i < 128; ++i) {
      if (block[i] != kZeroRecordBlock[i]) changes[i] = block[i];
    }
    return changes;
  }

  ProfileRecord record_;
};

TEST_F(SettingsBlockTest, ZeroRecordGivesOnlyTheFixedBytes) {
  EXPECT_EQ(Changes(), (std::map<int, int>{}));
}

TEST_F(SettingsBlockTest, CpiLevelsGoAsNineBits) {
  // The low bytes of X go to 0x54 + level and those of Y to 0x5C + level. Bit 8 of each level is
  // collected in a mask, at 0x52 for X and 0x53 for Y. 300 = 0x12C puts 0x2C at 0x57 and sets bit
  // 3; 256 has a low byte of 0, so only its bit 5 shows, and 0x08 | 0x20 = 0x28.
  record_.CpiLevel_X[3] = 300;
  record_.CpiLevel_X[5] = 256;
  record_.CpiLevel_X[6] = 255;
  record_.CpiLevel_X[7] = -1;  // signed comparison: no bit 8
  record_.CpiLevel_Y[0] = 511;
  record_.CpiLevel_Y[7] = 320;
  EXPECT_EQ(Changes(), (std::map<int, int>{{0x52, 0x28},
                                           {0x57, 0x2C},
                                           {0x5A, 0xFF},
                                           {0x5B, 0xFF},
                                           {0x53, 0x81},
                                           {0x5C, 0xFF},
                                           {0x63, 0x40}}));
}

TEST_F(SettingsBlockTest, LightingBytesFromSwitchTypeAndColorFlag) {
  struct Case {
    std::int32_t lightSwitch, lightType, colorFlag;
    int mode, parameter, flag;
  };
  // LightSwitch 0 clears all three bytes. Otherwise type 0 gives mode 1, with a parameter picked
  // by the switch (1, 2, 3 give 3, 7, 10), and the other types give mode 2, with a parameter
  // picked by the type (1, 2, 3 give 5, 3, 1). Values outside these ranges get parameter 1. Only a
  // ColorFlag of exactly 1 gives flag 5.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},    {0, 7, 1, 0, 0, 0},      {0, 2, 0, 0, 0, 0}, {2, 7, 0, 2, 0x01, 3},
      {2, 7, 1, 2, 0x01, 5}, {1, 0, 0, 1, 3, 3},      {2, 0, 1, 1, 7, 5}, {3, 0, 0, 1, 10, 3},
      {4, 0, 0, 1, 0x01, 3}, {-1, 0, 0, 1, 0x01, 3},  {1, 1, 0, 2, 5, 3}, {1, 2, 0, 2, 3, 3},
      {1, 3, 2, 2, 1, 3},    {3, -1, -1, 2, 0x01, 3},
  };
  for (const Case& c : cases) {
    record_.LightSwitch = c.lightSwitch;
    record_.LightType = c.lightType;
    record_.ColorFlag = c.colorFlag;
    std::map<int, int> expected;
    // These three offsets are 0 in the zero record's block, so an expected 0 must not be listed as
    // a change.
    if (c.mode != 0) expected[0x47] = c.mode;
    if (c.parameter != 0) expected[0x48] = c.parameter;
    if (c.flag != 0) expected[0x49] = c.flag;
    EXPECT_EQ(Changes(), expected) << "LightSwitch " << c.lightSwitch << " LightType "
                                   << c.lightType << " ColorFlag " << c.colorFlag;
  }
}

TEST_F(SettingsBlockTest, SensitivityTimesTenModulo256) {
  record_.Sensitivity_X = 26;
  record_.Sensitivity_Y = 20;
  // 26 * 10 = 260 = 0x104 keeps 0x04, and 20 * 10 = 200 = 0xC8.
  EXPECT_EQ(Changes(), (std::map<int, int>{{0x4A, 0x04}, {0x4B, 0xC8}}));
  record_.Sensitivity_X = INT32_MAX;  // wraps, as any value from the shared block may
  record_.Sensitivity_Y = -1;
  EXPECT_EQ(Changes(), (std::map<int, int>{{0x4A, 0xF6}, {0x4B, 0xF6}}));
}

TEST_F(SettingsBlockTest, DpiStepFlagsAsOneMask) {
  const std::int32_t flags[8] = {1, 0, 1, 1, 0, 0, 0, 1};
  std::memcpy(record_.dpiStepFlag, flags, sizeof flags);
  // Flags 0, 2, 3 and 7 give 1 + 4 + 8 + 128 = 141 = 0x8D. In the second set, 2 << 0 stays as
  // 0x02, while 2 << 7 = 256 falls out of the byte.
  EXPECT_EQ(Changes(), (std::map<int, int>{{0x64, 0x8D}}));
  const std::int32_t wide[8] = {2, 0, 0, 0, 0, 0, 0, 2};  // OR of the shifted values, low 8 bits
  std::memcpy(record_.dpiStepFlag, wide, sizeof wide);
  EXPECT_EQ(Changes(), (std::map<int, int>{{0x64, 0x02}}));
}

TEST_F(SettingsBlockTest, LevelColoursAsRedGreenBlue) {
  // Red is the lowest byte of the value and is sent first. Each level takes three bytes from 0x68
  // on, so level 7 starts at 0x68 + 21 = 0x7D.
  record_.ClDPICustom[0] = 0x000061FF;
  record_.ClDPICustom[7] = 0x00123456;
  EXPECT_EQ(Changes(), (std::map<int, int>{
                           {0x68, 0xFF}, {0x69, 0x61}, {0x7D, 0x56}, {0x7E, 0x34}, {0x7F, 0x12}}));
}

}  // namespace
