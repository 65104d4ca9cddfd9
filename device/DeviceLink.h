// The two writes an upload makes to the mouse. The driver library implements
// it; tests record what an upload sends through a fake.
#pragma once

#include <cstdint>

class DeviceLink {
 public:
  virtual ~DeviceLink() = default;
  virtual int SetFeature(const std::uint8_t* buffer, int length) = 0;  // one 8-byte command
  virtual int WriteUSB(const std::uint8_t* buffer, int length) = 0;    // one 64-byte packet
};
