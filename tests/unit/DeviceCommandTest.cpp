/*
 * Checks the eight-byte command, made of a code, two arguments, four zeros and a checksum, and the
 * mapping from polling rate setting to report interval. The checksum is chosen so that all eight
 * bytes add up to 0xFF modulo 256.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "device/DeviceCommand.h"

namespace {

TEST(DeviceCommand, StartUploadIsTheDocumentedEightBytes) {
  const DeviceCommand command = MakeDeviceCommand(1, 0x88, 0);
  // 0x01 + 0x88 = 0x89, and 0xFF - 0x89 = 0x76.
  const std::uint8_t expected[8] = {0x01, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00, 0x76};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(command.bytes[i], expected[i]) << "byte " << i;
}

TEST(DeviceCommand, AllEightBytesAddUpToFFAndUnusedArgumentsAreZero) {
  struct Case {
    std::uint8_t code, arg1, arg2;
  };
  // Three times 0xFF adds up to 0x2FD, so the sum has to wrap before the checksum is taken.
  const Case cases[] = {{2, 5, 0},      {3, 4, 8},          {12, 1, 0x80},
                        {15, 64, 0x80}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}};
  for (const Case& c : cases) {
    const DeviceCommand command = MakeDeviceCommand(c.code, c.arg1, c.arg2);
    SCOPED_TRACE(testing::Message()
                 << "code " << int{c.code} << " args " << int{c.arg1} << ", " << int{c.arg2});
    EXPECT_EQ(command.bytes[0], c.code);
    EXPECT_EQ(command.bytes[1], c.arg1);
    EXPECT_EQ(command.bytes[2], c.arg2);
    for (int i = 3; i < 7; ++i) EXPECT_EQ(command.bytes[i], 0) << "byte " << i;
    unsigned sum = 0;
    for (std::uint8_t byte : command.bytes) sum += byte;
    EXPECT_EQ(sum % 256, 0xFFu);
  }
}

TEST(DeviceCommand, ChecksumCoversAllSevenBytes) {
  const std::uint8_t bytes[7] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};  // sum 0x1C0
  // Only the low byte of the sum counts: 0xFF - 0xC0 = 0x3F.
  EXPECT_EQ(CommandChecksum(bytes), 0x3F);
}

TEST(DeviceCommand, ReportIntervalOfEachPollingRate) {
  struct Case {
    std::int32_t pollingRate;
    std::uint8_t interval;
  };
  // Settings outside 0 to 3, negative ones included, fall back to interval 2.
  const Case cases[] = {{0, 8}, {1, 4},  {2, 2}, {3, 1},         {4, 2},
                        {5, 2}, {-1, 2}, {8, 2}, {INT32_MIN, 2}, {INT32_MAX, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReportInterval(c.pollingRate), c.interval) << "PollingRate " << c.pollingRate;
  }
}

}  // namespace
