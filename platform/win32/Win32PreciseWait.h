// The macro thread's fine wait: a sleep of some microseconds that ends close
// to its time without spinning. It uses the first of these the system has:
//   - under Wine, NtDelayExecution: Wine sleeps in the host's select(), to
//     within some 0.1 ms, while its waitable timers and wait timeouts fire
//     on its server's whole milliseconds (up to 1 ms late, some 0.7 ms on
//     average);
//   - a high-resolution waitable timer (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
//     Windows 10 1803 and later), documented for waits that a few
//     milliseconds' delay would spoil (the raised timer resolution alone
//     is not guaranteed on Windows 11 to a program whose windows are
//     hidden);
//   - else Sleep, whole milliseconds under the raised timer resolution
//     (a Sleep(n) then lasts up to about a millisecond more than n), which
//     stops 1.5 ms short of the time so that the caller yields the rest.
// One thread at a time: the macro thread is its only user.
#pragma once

#include <cstdint>

namespace plat::win32 {

void WaitMicroseconds(std::uint32_t us);

}  // namespace plat::win32
