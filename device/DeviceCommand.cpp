/*
 * Builds the mouse's 8-byte commands, sealing each with a checksum, and translates polling codes
 * into intervals.
 */
#include "device/DeviceCommand.h"

std::uint8_t CommandChecksum(const std::uint8_t* firstSevenBytes) {
  unsigned sum = 0;
  for (int i = 0; i < 7; ++i) sum += firstSevenBytes[i];
  // Start upload has 0x01 + 0x88 = 0x89 in its first bytes, so its checksum is 0x76.
  return static_cast<std::uint8_t>(0xFFu - sum);
}

DeviceCommand MakeDeviceCommand(std::uint8_t code, std::uint8_t arg1, std::uint8_t arg2) {
  DeviceCommand command{{code, arg1, arg2, 0, 0, 0, 0, 0}};
  command.bytes[7] = CommandChecksum(command.bytes);
  return command;
}

std::uint8_t ReportInterval(std::int32_t pollingRate) {
  switch (pollingRate) {
    case 0:
      return 8;
    case 1:
      return 4;
    case 3:
      return 1;
    default:
      return 2;
  }
}
