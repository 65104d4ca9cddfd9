/*
 * Moves one atomic time forward without blocking.
 */
#include "platform/portable/VirtualClock.h"

#include <string>

namespace plat {

void VirtualClock::Sleep(std::uint32_t ms) {
  LogTo(log_, [&] { return "Sleep " + std::to_string(ms); });
  now_.fetch_add(ms);
}

void VirtualClock::AdvanceTo(std::uint64_t ms) {
  std::uint64_t current = now_.load();
  // A failed exchange reloads current, so a concurrent later time ends the loop and is kept.
  while (current < ms && !now_.compare_exchange_weak(current, ms)) {
  }
}

}  // namespace plat
