// Values that live for the whole process and that several threads read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Handles.h"
#include "platform/ThreadSystem.h"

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
  plat::ThreadInfo MacroThread;
  plat::ThreadInfo SettingsThread;
  // Written by the window thread and SettingsThread, read fresh at each check.
  std::atomic<std::int32_t> UploadRunning{0};
  std::atomic<std::int32_t> UploadStopRequested{0};
  // Taken by the start and end of a request, by RequestUploadStop and by
  // StopUploadsForGood, so that a stop is never cleared after it was
  // requested and no request starts once shutdown has stopped the uploads.
  std::mutex UploadFlagsLock;
  bool UploadsStopped = false;  // under UploadFlagsLock; set by shutdown, never cleared
  // Runs inside the start step of a request, under UploadFlagsLock, once the
  // connection was found: empty in the program; a test holds SettingsThread
  // there to meet the start with a stop.
  std::function<void()> InsideUploadStart;
};
