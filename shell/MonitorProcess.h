// Values that live for the whole process and that several threads read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The monitor's view of the mouse.
enum DeviceStateValue : std::int32_t {
  kDeviceNotFound = 0,  // absent since start-up
  kDeviceConnected = 1,
  kDeviceRemoved = 2,
};

struct MonitorProcess {
  bool OpenCustomizerAtStart = false;
  std::string AppFolder;
  int VendorId = 0;
  int ProductId = 0;
  std::atomic<std::int32_t> DeviceState{kDeviceNotFound};
};
