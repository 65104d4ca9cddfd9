// A Clock whose time moves only when told: Sleep moves it at once by the
// time asked for, so code that waits seconds runs in no time at all.
//
// Log line, one per Sleep:  Sleep <ms>      e.g. "Sleep 1000"
// Advance and AdvanceTo move the time for a test and are not logged.
//
// Thread-safe: every thread's Sleep moves the one shared time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ProcessServices.h"
#include "platform/portable/CallLog.h"

namespace plat {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(CallLog* log = nullptr) : log_(log) {}

  void Sleep(std::uint32_t ms) override;
  std::uint64_t NowMs() override { return now_.load(); }

  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }
  // Moves the time on to `ms` unless it is already there or later.
  void AdvanceTo(std::uint64_t ms);

 private:
  CallLog* log_;
  std::atomic<std::uint64_t> now_{0};
};

}  // namespace plat
