/*
 * Composes a profile's settings block by laying down a zeroed background with fixed bytes and then
 * writing the record's lighting, sensitivity, CPI levels, step flags and colours into the gaps.
 * The fixed step clears the whole block, so it must come first; the later steps write separate
 * ranges and do not depend on each other.
 */
#include "device/SettingsBlock.h"

#include <cstring>

namespace {

constexpr int kCpiLevels = 8;

void PutFixedBytes(std::uint8_t (&block)[128]) {
  static const std::uint8_t kHeader[] = {0xFF, 0xFF};
  static const std::uint8_t kAt30[] = {0x2E, 0x10, 0x42};
  static const std::uint8_t kAt40[] = {0x0F, 0x00, 0x0A, 0x0A, 0x19, 0x19, 0x08};
  static const std::uint8_t kAt4C[] = {0x01, 0xC0, 0xF0, 0x03, 0x01, 0x01};
  static const std::uint8_t kAt65[] = {0xFF, 0xFF, 0xFF};
  std::memset(block, 0, sizeof block);
  std::memcpy(block + 0x00, kHeader, sizeof kHeader);
  std::memcpy(block + 0x30, kAt30, sizeof kAt30);
  std::memcpy(block + 0x40, kAt40, sizeof kAt40);
  std::memcpy(block + 0x4C, kAt4C, sizeof kAt4C);
  std::memcpy(block + 0x65, kAt65, sizeof kAt65);
}

// Reached only for a non-zero switch; unknown values, negatives included, get 1.
std::uint8_t LightSwitchParameter(std::int32_t lightSwitch) {
  switch (lightSwitch) {
    case 1:
      return 3;
    case 2:
      return 7;
    case 3:
      return 10;
    default:
      return 0x01;
  }
}

// Reached only for a non-zero type; type 3 and unknown values both give 1.
std::uint8_t LightTypeParameter(std::int32_t lightType) {
  switch (lightType) {
    case 1:
      return 5;
    case 2:
      return 3;
    case 3:
      return 1;
    default:
      return 0x01;
  }
}

// Bytes 47 to 49: mode, parameter, flag.
void PutLighting(const ProfileRecord& record, std::uint8_t (&block)[128]) {
  // The switch takes precedence: at 0, type and colour flag are ignored.
  if (record.LightSwitch == 0) {
    block[0x47] = block[0x48] = block[0x49] = 0;
    return;
  }
  // With type 0 the switch value selects the parameter; otherwise it only has to be non-zero.
  // Switch 2, type 0 and ColorFlag 1 give 1, 7, 5.
  if (record.LightType == 0) {
    block[0x47] = 1;
    block[0x48] = LightSwitchParameter(record.LightSwitch);
  } else {
    block[0x47] = 2;
    block[0x48] = LightTypeParameter(record.LightType);
  }
  block[0x49] = record.ColorFlag == 1 ? 5 : 3;
}

// Unsigned arithmetic: the block may come from another program, and only the
// low 8 bits are sent.
std::uint8_t SensitivityByte(std::int32_t sensitivity) {
  // 10 is sent as 100, while 26 gives 260 and wraps to 4.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(sensitivity) * 10u);
}

// Each level goes as 9 bits: the low 8 in its own byte, bit 8 in a shared
// mask byte. A negative level sets no bit.
void PutCpiLevels(const std::int32_t (&levels)[kCpiLevels], std::uint8_t& highBits,
                  std::uint8_t* lowBytes) {
  highBits = 0;
  for (int i = 0; i < kCpiLevels; ++i) {
    // Level 300 at index 2 is 0x12C: its low byte is 0x2C and the mask gains 0x04. Nine bits carry
    // levels up to 511.
    if (levels[i] >= 256) highBits |= static_cast<std::uint8_t>(1u << i);
    lowBytes[i] = static_cast<std::uint8_t>(levels[i]);
  }
}

std::uint8_t DpiStepMask(const std::int32_t (&flags)[kCpiLevels]) {
  std::uint32_t mask = 0;
  // Flags are expected to be 0 or 1, as each is shifted without being normalised: 1, 1, 0, 1 and
  // then zeros give 0x0B, but a 2 would set the next level's bit.
  for (int i = 0; i < kCpiLevels; ++i) mask |= static_cast<std::uint32_t>(flags[i]) << i;
  return static_cast<std::uint8_t>(mask);
}

// Colours are 0x00BBGGRR; the mouse takes red, green, blue.
void PutLevelColours(const std::int32_t (&colours)[kCpiLevels], std::uint8_t* out) {
  for (int i = 0; i < kCpiLevels; ++i) {
    const auto colour = static_cast<std::uint32_t>(colours[i]);
    // 0x00112233 goes out as 33 22 11; the top byte is dropped.
    out[3 * i + 0] = static_cast<std::uint8_t>(colour);
    out[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
    out[3 * i + 2] = static_cast<std::uint8_t>(colour >> 16);
  }
}

}  // namespace

void BuildSettingsBlock(const ProfileRecord& record, std::uint8_t (&block)[128]) {
  PutFixedBytes(block);
  PutLighting(record, block);
  block[0x4A] = SensitivityByte(record.Sensitivity_X);
  block[0x4B] = SensitivityByte(record.Sensitivity_Y);
  PutCpiLevels(record.CpiLevel_X, block[0x52], block + 0x54);
  PutCpiLevels(record.CpiLevel_Y, block[0x53], block + 0x5C);
  block[0x64] = DpiStepMask(record.dpiStepFlag);
  // Eight colours of 3 bytes fill 0x68 to 0x7F, exactly to the end of the block.
  PutLevelColours(record.ClDPICustom, block + 0x68);
}
