// How late each action of a played macro came, against the deadlines the
// macro player keeps: each action's deadline is the sum of the delays
// before it, counted from the start of its timeline. The player moves its
// timeline to an action that it sent more than 5 ms after its deadline (a
// stall), so the actions after a stall start a new timeline. The target
// sees when keys arrive, not when the player started or sent them: a
// timeline's origin is the one that makes its least late action exactly on
// time, which also takes out the delivery time every key shares; a key
// that only arrived late (slow delivery) moves no timeline.
#pragma once

#include <cstddef>
#include <vector>

namespace e2e::bench {

struct MacroLateness {
  std::vector<double> lateMs;  // one per action, on its own timeline
  int stalls = 0;              // timelines moved
  double stalledMs = 0;        // how far they were moved in all
};

// arrivalsMs: when each action arrived, on any clock; every action has the
// same delay after it.
MacroLateness LatenessOnTimelines(const std::vector<double>& arrivalsMs, double delayMs);

}  // namespace e2e::bench
