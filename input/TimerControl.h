// The monitor window's timers as the input functions see them.
#pragma once

#include <cstdint>

class TimerControl {
 public:
  virtual ~TimerControl() = default;
  // Starts (or restarts) timer `id` of the monitor window with `ms`.
  virtual void StartTimer(std::uintptr_t id, std::uint32_t ms) = 0;
  virtual void StopTimer(std::uintptr_t id) = 0;
};
