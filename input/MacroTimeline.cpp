#include "input/MacroTimeline.h"

namespace {

// Below this a yield costs less than arming another wait.
constexpr std::uint64_t kYieldBelowUs = 100;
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
    if (remaining > kYieldBelowUs) {
      // A wait is at most a stored delay, 65,535 ms, so it fits.
      clock_.WaitMicroseconds(static_cast<std::uint32_t>(remaining));
    } else {
      clock_.YieldTimeSlice();
    }
  }
}
