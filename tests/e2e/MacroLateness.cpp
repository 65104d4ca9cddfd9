#include "MacroLateness.h"

#include <algorithm>

namespace e2e::bench {
namespace {

constexpr double kStallMs = 5;  // as the player's catch-up limit

// A run of actions [begin, end) on one timeline; `origin` is when action 0
// would have been due on it.
struct Timeline {
  std::size_t begin;
  std::size_t end;
  double origin;
};

// `offsets`: each action's arrival less its stored time. The origin that
// puts the least late action of [begin, end) exactly on time.
double Origin(const std::vector<double>& offsets, std::size_t begin, std::size_t end) {
  return *std::min_element(offsets.begin() + static_cast<long>(begin),
                           offsets.begin() + static_cast<long>(end));
}

// The first action of [begin, end) later than a stall, or end.
std::size_t FirstStall(const std::vector<double>& offsets, double origin, std::size_t begin,
                       std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (offsets[i] - origin > kStallMs) return i;
  }
  return end;
}

// Each timeline ends after its first stall. Its origin depends on where it
// ends, so the two are narrowed together until they agree.
std::vector<Timeline> SplitAtStalls(const std::vector<double>& offsets) {
  std::vector<Timeline> timelines;
  for (std::size_t begin = 0; begin < offsets.size();) {
    std::size_t end = offsets.size();
    double origin = Origin(offsets, begin, end);
    for (std::size_t stall = FirstStall(offsets, origin, begin, end); stall + 1 < end;
         stall = FirstStall(offsets, origin, begin, end)) {
      end = stall + 1;
      origin = Origin(offsets, begin, end);
    }
    timelines.push_back({begin, end, origin});
    begin = end;
  }
  return timelines;
}

// The player moves its timeline only forward, and only by more than the
// stall limit: the time the stalled action was late when it was sent. An
// action that arrived more than a stall late but was sent in time (slow
// delivery) is followed by actions on the same timeline, which the split
// sees as one that starts a little earlier or later, by what delivery
// varies. Such neighbours are one timeline again, with the earlier origin.
std::vector<Timeline> JoinWhereNotMoved(const std::vector<Timeline>& split) {
  std::vector<Timeline> joined;
  for (Timeline timeline : split) {
    while (!joined.empty() && timeline.origin < joined.back().origin + kStallMs / 2) {
      timeline.origin = std::min(timeline.origin, joined.back().origin);
      timeline.begin = joined.back().begin;
      joined.pop_back();
    }
    joined.push_back(timeline);
  }
  return joined;
}

}  // namespace

MacroLateness LatenessOnTimelines(const std::vector<double>& arrivalsMs, double delayMs) {
  MacroLateness result;
  if (arrivalsMs.empty()) return result;
  std::vector<double> offsets;
  for (std::size_t i = 0; i < arrivalsMs.size(); ++i) {
    offsets.push_back(arrivalsMs[i] - static_cast<double>(i) * delayMs);
  }
  const std::vector<Timeline> timelines = JoinWhereNotMoved(SplitAtStalls(offsets));
  for (const Timeline& timeline : timelines) {
    for (std::size_t i = timeline.begin; i < timeline.end; ++i) {
      result.lateMs.push_back(offsets[i] - timeline.origin);
    }
  }
  result.stalls = static_cast<int>(timelines.size()) - 1;
  result.stalledMs = timelines.back().origin - timelines.front().origin;
  return result;
}

}  // namespace e2e::bench
