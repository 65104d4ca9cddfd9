// The system's pointer settings. Every SystemParametersInfoA here passes
// SPIF_SENDCHANGE only, never SPIF_UPDATEINIFILE.
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

class PointerSystem {
 public:
  virtual ~PointerSystem() = default;

  virtual bool SetDoubleClickTime(std::uint32_t ms) = 0;
  virtual bool SwapMouseButton(bool swapped) = 0;
  // SPI_SETMOUSE, pvParam the three values {threshold1, threshold2, speed}.
  virtual bool SetMouse(const std::int32_t values[3]) = 0;
  // SPI_SETMOUSESPEED, pvParam the value itself.
  virtual bool SetMouseSpeed(std::int32_t speed) = 0;
  // SPI_SETWHEELSCROLLLINES, uiParam lines (0xFFFFFFFF is one page).
  virtual bool SetWheelScrollLines(std::uint32_t lines) = 0;
  // SPI_SETMOUSETRAILS, uiParam the trail length.
  virtual bool SetMouseTrails(std::uint32_t length) = 0;
  // BroadcastSystemMessageA(BSF_NOHANG, BSM_APPLICATIONS, WM_SETTINGCHANGE, wParam, text).
  virtual void BroadcastSettingChange(WParam wParam, const char* text) = 0;
  // PostMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, wParam, 0).
  virtual void PostSettingChange(WParam wParam) = 0;
};

}  // namespace plat
