// The system's pointer settings, changed for the session only: no call here
// writes the user profile (SPIF_SENDCHANGE without SPIF_UPDATEINIFILE).
#include <cstdint>

#include "platform/PointerSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

// The action decides which of the two parameters carries the value; the other stays 0 or null.
bool SetParameter(UINT action, UINT uiParam, PVOID pvParam) {
  return ::SystemParametersInfoA(action, uiParam, pvParam, SPIF_SENDCHANGE) != FALSE;
}

class Win32PointerSystem final : public PointerSystem {
 public:
  // The leading :: picks the system's function; without it the method would call itself. The
  // system takes 0 as its default time.
  bool SetDoubleClickTime(std::uint32_t ms) override { return ::SetDoubleClickTime(ms) != FALSE; }

  // What the system answers: whether the buttons were swapped before.
  bool SwapMouseButton(bool swapped) override {
    return ::SwapMouseButton(swapped ? TRUE : FALSE) != FALSE;
  }

  bool SetMouse(const std::int32_t values[3]) override {
    // The system takes a pointer to non-const int, so the values are copied: two thresholds, then
    // the acceleration.
    int thresholdsAndSpeed[3] = {values[0], values[1], values[2]};
    return SetParameter(SPI_SETMOUSE, 0, thresholdsAndSpeed);
  }

  bool SetMouseSpeed(std::int32_t speed) override {
    // The speed itself travels in the pointer parameter, not its address. The step through
    // intptr_t widens it to pointer size.
    return SetParameter(SPI_SETMOUSESPEED, 0,
                        reinterpret_cast<PVOID>(static_cast<std::intptr_t>(speed)));
  }

  bool SetWheelScrollLines(std::uint32_t lines) override {
    return SetParameter(SPI_SETWHEELSCROLLLINES, lines, nullptr);
  }

  bool SetMouseTrails(std::uint32_t length) override {
    // Lengths of 0 and 1 turn the trails off.
    return SetParameter(SPI_SETMOUSETRAILS, length, nullptr);
  }

  void BroadcastSettingChange(WParam wParam, const char* text) override {
    // Sent, not posted, so `text` need only stay valid during the call. BSF_NOHANG passes over
    // programs that hang.
    DWORD recipients = BSM_APPLICATIONS;
    ::BroadcastSystemMessageA(BSF_NOHANG, &recipients, WM_SETTINGCHANGE, wParam,
                              reinterpret_cast<LPARAM>(text));
  }

  // Returns without waiting for the receivers, so it carries no text that might be gone when they
  // read it.
  void PostSettingChange(WParam wParam) override {
    ::PostMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, wParam, 0);
  }
};

}  // namespace

PointerSystem& Pointer() {
  static Win32PointerSystem pointer;
  return pointer;
}

}  // namespace plat::win32
