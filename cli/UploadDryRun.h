// What an upload would send, without a mouse: the monitor's own upload code
// run against a link that only records the writes, on a clock that does not
// wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profiles/ProfileData.h"

struct DeviceWrite {
  bool setFeature;  // else WriteUSB
  std::vector<std::uint8_t> bytes;
};

// The writes of UploadAll(1) over the block, in order.
std::vector<DeviceWrite> DryRunUploadAll(const ProfileData& block);

// "SetFeature 0188000000000076" or "WriteUSB <128 hex digits>".
std::string HexLine(const DeviceWrite& write);

// As ./run shows a write: "report rate    profile 1: every 1 ms", or
// "  data, 64 bytes: FF FF 00 ..." for a packet.
std::string DecodedLine(const DeviceWrite& write);
