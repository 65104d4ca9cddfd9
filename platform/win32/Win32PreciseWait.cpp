/*
 * Waits for a time given in microseconds by the finest means the system offers. The choice is made
 * once, on the first call: the native delay under Wine, otherwise a high-resolution timer,
 * otherwise Sleep. Later calls share that one PreciseWait object.
 */
#include "platform/win32/Win32PreciseWait.h"

#include <algorithm>

#include "platform/win32/Win32Api.h"

namespace plat::win32 {
namespace {

// Not in MinGW's headers of every version.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Taken off before Sleep, which can overrun: 5000 us become a Sleep of 3 ms, and 2000 us, which
// would round down to 0, become 1 ms.
constexpr std::uint32_t kSleepMarginUs = 1500;

using NtDelayExecutionFunction = LONG(WINAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);

// A relative time in the 100 ns units of the system: negative.
LARGE_INTEGER RelativeInterval(std::uint32_t us) {
  LARGE_INTEGER interval;
  // Widened before the minus sign, since negating the unsigned value would wrap: 250 us give
  // -2500.
  interval.QuadPart = -static_cast<LONGLONG>(us) * 10;
  return interval;
}

class PreciseWait {
 public:
  PreciseWait() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports this name and Windows' own does not.
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) {
      delay_ = reinterpret_cast<NtDelayExecutionFunction>(
          reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtDelayExecution")));
    }
    if (delay_ == nullptr) {
      // Refused (ERROR_INVALID_PARAMETER) before Windows 10 1803.
      timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer,
                                        TIMER_MODIFY_STATE | SYNCHRONIZE);
    }
  }

  // If the timer cannot be set, the wait falls through to Sleep.
  void Wait(std::uint32_t us) {
    LARGE_INTEGER interval = RelativeInterval(us);
    if (delay_ != nullptr) {
      delay_(FALSE, &interval);
    } else if (timer_ != nullptr &&
               ::SetWaitableTimer(timer_, &interval, 0, nullptr, nullptr, FALSE)) {
      ::WaitForSingleObject(timer_, INFINITE);
    } else if (us > kSleepMarginUs) {
      ::Sleep(std::max<DWORD>(1, (us - kSleepMarginUs) / 1000));
    } else {
      ::Sleep(0);
    }
  }

 private:
  NtDelayExecutionFunction delay_ = nullptr;
  HANDLE timer_ = nullptr;  // lives as long as the process
};

}  // namespace

void WaitMicroseconds(std::uint32_t us) {
  static PreciseWait wait;
  wait.Wait(us);
}

}  // namespace plat::win32
