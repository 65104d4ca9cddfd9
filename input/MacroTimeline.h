// The clock a macro plays by. Each wait ends at a deadline counted from the
// start of the playback, the sum of the delays waited for so far, and not
// from the end of the input call before it: the time the calls take is not
// added to the macro. An action that came more than a few milliseconds
// after its deadline (a stall: a slow keyboard hook, a paused machine)
// moves the deadline to its own time, so that the actions after a stall
// keep their delays instead of all coming at once; no action comes before
// its delay. Each wait sleeps on the clock's fine wait up to the deadline,
// and yields only the last few microseconds, or what remains when a fine
// wait ended early, so no wait ends before its deadline and none spins for
// long.
#pragma once

#include <cstdint>

#include "platform/InputSink.h"

class MacroTimeline {
 public:
  explicit MacroTimeline(plat::InputSink& clock);

  // The deadlines count from now on.
  void Start();
  // Moves the deadline on by `ms` and waits until it.
  void WaitFor(std::uint32_t ms);

 private:
  void WaitUntil(std::uint64_t deadlineUs);

  plat::InputSink& clock_;
  std::uint64_t deadlineUs_ = 0;
};
