// Synthetic keyboard and mouse input, waits and keyboard-layout look-ups.
#include <atomic>

#include "platform/InputSink.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

constexpr UINT kVirtualKeyToScanCode = 0;    // MAPVK_VK_TO_VSC
constexpr UINT kScanCodeToVirtualKeyEx = 3;  // MAPVK_VSC_TO_VK_EX: left and right apart

class Win32InputSink final : public InputSink {
 public:
  void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override {
    ::keybd_event(virtualKey, scanCode, flags, 0);
  }

  void MouseEvent(std::uint32_t flags, std::uint32_t data) override {
    ::mouse_event(flags, 0, 0, data, static_cast<ULONG_PTR>(::GetMessageExtraInfo()));
  }

  void MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) override {
    ::mouse_event(flags, static_cast<DWORD>(x), static_cast<DWORD>(y), 0, 0);
  }

  // While a macro plays a wait lasts what it says: Sleep alone may overshoot
  // by a fraction of a millisecond each time, which adds up over a macro, so
  // it sleeps all but the last millisecond and yields until the wait's own
  // length has passed. Each wait is measured from its own start: the time the
  // input calls take is not made up for.
  void Wait(std::uint32_t ms) override {
    if (!precise_ || ms == 0) {
      ::Sleep(ms);
      return;
    }
    LARGE_INTEGER start;
    ::QueryPerformanceCounter(&start);
    const LONGLONG length = Frequency() * static_cast<LONGLONG>(ms) / 1000;
    if (ms > 1) ::Sleep(ms - 1);
    LARGE_INTEGER now;
    for (::QueryPerformanceCounter(&now); now.QuadPart - start.QuadPart < length;
         ::QueryPerformanceCounter(&now)) {
      ::Sleep(0);
    }
  }

  std::uint32_t VkToScan(std::uint32_t virtualKey) override {
    return ::MapVirtualKeyA(virtualKey, kVirtualKeyToScanCode);
  }

  std::uint32_t ScanToVk(std::uint32_t scanCode) override {
    return ::MapVirtualKeyA(scanCode, kScanCodeToVirtualKeyEx);
  }

  void Trace(const char* text) override { ::OutputDebugStringA(text); }

  // The system counts raises per process, so each one is undone exactly once
  // however the calls are paired by the caller.
  void BeginPreciseWaits() override {
    if (!precise_.exchange(true)) ::timeBeginPeriod(1);
  }

  void EndPreciseWaits() override {
    if (precise_.exchange(false)) ::timeEndPeriod(1);
  }

 private:
  static LONGLONG Frequency() {
    static const LONGLONG frequency = [] {
      LARGE_INTEGER value;
      ::QueryPerformanceFrequency(&value);
      return value.QuadPart;
    }();
    return frequency;
  }

  std::atomic<bool> precise_{false};
};

}  // namespace

InputSink& Input() {
  static Win32InputSink input;
  return input;
}

}  // namespace plat::win32
