// Synthetic keyboard and mouse input, waits, keyboard-layout look-ups and
// the macro playback's clock.
#include <atomic>

#include "platform/InputSink.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"
#include "platform/win32/Win32PreciseWait.h"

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

  void Wait(std::uint32_t ms) override { ::Sleep(ms); }

  std::uint32_t VkToScan(std::uint32_t virtualKey) override {
    return ::MapVirtualKeyA(virtualKey, kVirtualKeyToScanCode);
  }

  std::uint32_t ScanToVk(std::uint32_t scanCode) override {
    return ::MapVirtualKeyA(scanCode, kScanCodeToVirtualKeyEx);
  }

  void Trace(const char* text) override { ::OutputDebugStringA(text); }

  // Whole seconds and the rest apart, so that the product never overflows.
  std::uint64_t NowMicroseconds() override {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
    const std::uint64_t frequency = Frequency();
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
  }

  void YieldTimeSlice() override { ::Sleep(0); }

  void WaitMicroseconds(std::uint32_t us) override { win32::WaitMicroseconds(us); }

  // The system counts raises per process, so each one is undone exactly once
  // however the calls are paired by the caller.
  void RaiseTimerResolution() override {
    if (!raised_.exchange(true)) ::timeBeginPeriod(1);
  }

  void RestoreTimerResolution() override {
    if (raised_.exchange(false)) ::timeEndPeriod(1);
  }

 private:
  static std::uint64_t Frequency() {
    static const std::uint64_t frequency = [] {
      LARGE_INTEGER value;
      ::QueryPerformanceFrequency(&value);
      return static_cast<std::uint64_t>(value.QuadPart);
    }();
    return frequency;
  }

  std::atomic<bool> raised_{false};
};

}  // namespace

InputSink& Input() {
  static Win32InputSink input;
  return input;
}

}  // namespace plat::win32
