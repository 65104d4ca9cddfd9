// Polling with a bound: the monitor and its companions are separate
// processes, so every check of their effects waits for it to appear.
#pragma once

#include <windows.h>

namespace e2e {

constexpr DWORD kBoundMs = 5000;

// True as soon as the condition holds, false when it still does not after
// the bound.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = kBoundMs, DWORD pollMs = 20) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(pollMs);
  }
}

}  // namespace e2e
