// The one outlet for synthetic input, waits and keyboard-layout look-ups,
// and the clock a macro's playback is timed by.
#pragma once

#include <cstdint>

namespace plat {

class InputSink {
 public:
  virtual ~InputSink() = default;

  virtual void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode,
                        std::uint32_t flags) = 0;  // keybd_event(vk, scan, flags, 0)
  // mouse_event(flags, 0, 0, data, GetMessageExtraInfo())
  virtual void MouseEvent(std::uint32_t flags, std::uint32_t data) = 0;
  // mouse_event(flags, x, y, 0, 0)
  virtual void MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
  virtual void Wait(std::uint32_t ms) = 0;                       // Sleep on the calling thread
  virtual std::uint32_t VkToScan(std::uint32_t virtualKey) = 0;  // MapVirtualKeyA(vk, 0)
  virtual std::uint32_t ScanToVk(std::uint32_t scanCode) = 0;    // MapVirtualKeyA(scan, 3)
  virtual void Trace(const char* text) = 0;                      // OutputDebugStringA

  // The macro thread's playback clock; no other wait uses it, so a wait of
  // the window thread stays a plain Wait while a macro plays.
  virtual std::uint64_t NowMicroseconds() = 0;  // QueryPerformanceCounter
  virtual void YieldTimeSlice() = 0;            // Sleep(0)
  // Sleeps about `us` on that clock without using the CPU; how closely it
  // keeps to `us` depends on what the system offers (see
  // platform/win32/Win32PreciseWait.h). It may end before a whole
  // millisecond's sleep could, or a little early or late.
  virtual void WaitMicroseconds(std::uint32_t us) = 0;
  // While a macro plays a Wait(1) should last about 1 ms, not a 15.6 ms tick
  // (timeBeginPeriod(1) / timeEndPeriod(1)).
  virtual void RaiseTimerResolution() = 0;
  virtual void RestoreTimerResolution() = 0;
};

}  // namespace plat
