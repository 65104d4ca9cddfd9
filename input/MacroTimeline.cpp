#include "input/MacroTimeline.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kSleepMarginUs = 1500;
// Lateness up to this is made up by the waits after it; beyond it, not.
constexpr std::uint64_t kCatchUpLimitUs = 5000;

}  // namespace

MacroTimeline::MacroTimeline(plat::InputSink& clock) : clock_(clock) {}

void MacroTimeline::Start() { deadlineUs_ = clock_.NowMicroseconds(); }

void MacroTimeline::WaitFor(std::uint32_t ms) {
  const std::uint64_t now = clock_.NowMicroseconds();
  if (now > deadlineUs_ + kCatchUpLimitUs) deadlineUs_ = now;
  deadlineUs_ += std::uint64_t{ms} * 1000;
  WaitUntil(deadlineUs_);
}

void MacroTimeline::WaitUntil(std::uint64_t deadlineUs) {
  for (std::uint64_t now = clock_.NowMicroseconds(); now < deadlineUs;
       now = clock_.NowMicroseconds()) {
    const std::uint64_t remaining = deadlineUs - now;
    if (remaining > kSleepMarginUs) {
      const std::uint64_t sleepMs = std::max<std::uint64_t>(1, (remaining - kSleepMarginUs) / 1000);
      clock_.Wait(static_cast<std::uint32_t>(sleepMs));
    } else {
      clock_.YieldTimeSlice();
    }
  }
}
