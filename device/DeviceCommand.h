// The 8-byte command sent to the mouse with SetFeature; its last byte makes
// all eight add up to 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

struct DeviceCommand {
  std::uint8_t bytes[8];
};

static_assert(sizeof(DeviceCommand) == 8);
static_assert(offsetof(DeviceCommand, bytes) == 0);

// Command codes.
constexpr std::uint8_t kCommandStartUpload = 1;
constexpr std::uint8_t kCommandActiveProfile = 2;
constexpr std::uint8_t kCommandReportRate = 3;
constexpr std::uint8_t kCommandCpiLevel = 4;
constexpr std::uint8_t kCommandSettingsBlock = 12;
constexpr std::uint8_t kCommandButtonTable = 13;
constexpr std::uint8_t kCommandMacroBlock = 15;

constexpr std::uint8_t kStartUploadArgument = 0x88;
constexpr int kDataBlockLength = 128;  // the block that follows commands 12, 13 and 15

// 0xFF minus the sum of the seven bytes, modulo 256.
std::uint8_t CommandChecksum(const std::uint8_t* firstSevenBytes);

// Code and the first two arguments; bytes 3 to 6 are 0, byte 7 the checksum.
DeviceCommand MakeDeviceCommand(std::uint8_t code, std::uint8_t arg1, std::uint8_t arg2);

// The report interval in ms for a PollingRate code: 0 -> 8, 1 -> 4, 3 -> 1,
// anything else -> 2.
std::uint8_t ReportInterval(std::int32_t pollingRate);
