// The lateness the macro benchmarks report: against the player's own
// timeline, a stall moving it, slow delivery moving nothing.
#include "MacroLateness.h"

#include <gtest/gtest.h>

#include <map>

namespace e2e::bench {
namespace {

struct LatenessCase {
  const char* name;
  std::map<std::size_t, double> lateFrom;  // from this action on, this much later
  std::map<std::size_t, double> lateOnly;  // this action alone
  int stalls;
  double stalledMs;
  // A stalled action ends its old timeline, so it still shows its full lateness; the actions after
  // it count from the new origin.
  std::map<std::size_t, double> expectedLate;  // the others: 0
};

// In TwoStalls the offsets step from 501.25 to 509.25 at action 30 and to 521.25 at action 70: two
// moves, 20 ms in all. The 7 ms of a single slow action splits the run too, but both parts have
// origin 501.25 and are joined again.
const LatenessCase kCases[] = {
    {"OnTime", {}, {}, 0, 0, {}},
    {"OneLateActionCaughtUp", {}, {{10, 3.0}}, 0, 0, {{10, 3.0}}},
    {"SlowDeliveryBeyondTheLimitMovesNothing", {}, {{20, 7.0}}, 0, 0, {{20, 7.0}}},
    {"AStallMovesTheTimeline", {{50, 36.0}}, {}, 1, 36, {{50, 36.0}}},
    {"TwoStalls", {{30, 8.0}, {70, 12.0}}, {{10, 2.0}}, 2, 20, {{10, 2.0}, {30, 8.0}, {70, 12.0}}},
    {"LateAfterAStallStillCounts", {{40, 9.0}}, {{60, 1.5}}, 1, 9, {{40, 9.0}, {60, 1.5}}},
};

TEST(MacroLateness, AgainstThePlayersTimeline) {
  constexpr double kDelayMs = 10;
  constexpr double kDeliveryMs = 1.25;  // shared by every key
  for (const LatenessCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<double> arrivals;
    double moved = 0;
    for (std::size_t i = 0; i < 100; ++i) {
      // Entries add up: 12 at action 70 comes on top of 8 from action 30.
      if (c.lateFrom.count(i) != 0) moved += c.lateFrom.at(i);
      const double only = c.lateOnly.count(i) != 0 ? c.lateOnly.at(i) : 0;
      // The start at 500 and the delivery time must cancel out, as lateness is taken from each
      // timeline's origin.
      arrivals.push_back(500 + kDeliveryMs + static_cast<double>(i) * kDelayMs + moved + only);
    }
    const MacroLateness result = LatenessOnTimelines(arrivals, kDelayMs);
    // Stops here on a mismatch, since the loop below indexes lateMs by arrival.
    ASSERT_EQ(result.lateMs.size(), arrivals.size());
    EXPECT_EQ(result.stalls, c.stalls);
    EXPECT_NEAR(result.stalledMs, c.stalledMs, 1e-9);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
      const double expected = c.expectedLate.count(i) != 0 ? c.expectedLate.at(i) : 0;
      EXPECT_NEAR(result.lateMs[i], expected, 1e-9) << "action " << i;
    }
  }
}

TEST(MacroLateness, NoActionsNoFigures) {
  // Empty input returns early; otherwise stalls would be 0 - 1 and the origins would be read from
  // an empty vector.
  const MacroLateness result = LatenessOnTimelines({}, 10);
  EXPECT_TRUE(result.lateMs.empty());
  EXPECT_EQ(result.stalls, 0);
}

}  // namespace
}  // namespace e2e::bench
