// The mouse's driver library, hiddriver.dll, bound by the names of its eleven
// exports. Until all of them are bound every call returns 0 and reaches
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "device/DeviceLink.h"
#include "platform/Handles.h"
#include "platform/Libraries.h"

// The messages the library posts to the monitor window: a device event, and
// the arrival (wParam 1) or removal (wParam 0) of the mouse.
constexpr unsigned kDeviceEventMessage = 1325;
constexpr unsigned kDeviceArrivalMessage = 1326;

class DriverLibrary : public DeviceLink {
 public:
  DriverLibrary() = default;
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;
  ~DriverLibrary() override;

  // appFolder + "hiddriver.dll". True only when every export was found;
  // otherwise the library is freed again.
  bool Load(plat::Libraries& libraries, const std::string& appFolder);
  void Unload();
  bool Bound() const;

  int Set_VIDPID(int vendorId, int productId);
  int Open_DevMonitor(plat::WindowHandle window, unsigned eventMessage, unsigned arrivalMessage);
  int Open_FeatureDevice();
  int Close_FeatureDevice();
  int Open_ReportDevice();
  int Close_ReportDevice();
  // The exports take a writable buffer, so these pass a copy; a length above
  // kMaxPacketLength, or below 0, is refused with 0.
  int SetFeature(const std::uint8_t* buffer, int length) override;
  int WriteUSB(const std::uint8_t* buffer, int length) override;
  int GetFeature(std::uint8_t* buffer, int length);
  int ReadUSB(std::uint8_t* buffer, int length);
  int Close_DevMonitor();

  static constexpr int kMaxPacketLength = 64;

 private:
  using NoArgumentExport = int(PLAT_STDCALL*)();
  using BufferExport = int(PLAT_STDCALL*)(unsigned char*, int);
  using SetIdsExport = int(PLAT_STDCALL*)(int, int);
  using OpenMonitorExport = int(PLAT_STDCALL*)(void*, unsigned, unsigned);

  struct Exports {
    SetIdsExport setVidPid = nullptr;
    OpenMonitorExport openDevMonitor = nullptr;
    NoArgumentExport openFeatureDevice = nullptr;
    NoArgumentExport closeFeatureDevice = nullptr;
    NoArgumentExport openReportDevice = nullptr;
    NoArgumentExport closeReportDevice = nullptr;
    BufferExport setFeature = nullptr;
    BufferExport writeUsb = nullptr;
    BufferExport getFeature = nullptr;
    BufferExport readUsb = nullptr;
    NoArgumentExport closeDevMonitor = nullptr;
  };

  bool BindExports();
  int CallNoArgument(NoArgumentExport function);
  int CallWithCopy(BufferExport function, const std::uint8_t* buffer, int length);

  plat::Libraries* libraries_ = nullptr;
  plat::ModuleHandle module_ = 0;
  Exports exports_;
};

// The start-up sequence: select the IDs, open the device monitor for `window`
// with messages 1325 and 1326, open the feature and the report device. True
// when opening the report device says the mouse is present.
bool ConnectDevice(DriverLibrary& driver, plat::WindowHandle window, int vendorId, int productId);

// Close the feature device, the report device, then the device monitor.
void CloseDevice(DriverLibrary& driver);
