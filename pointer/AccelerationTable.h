// The pointer acceleration levels a profile chooses from, each as the three
// registry values that Windows keeps for it.
#pragma once

#include <cstdint>

struct AccelerationRow {
  std::int32_t MouseSpeed;
  std::int32_t MouseThreshold1;
  std::int32_t MouseThreshold2;
};

constexpr int kAccelerationRows = 20;

extern const AccelerationRow AccelerationTable[kAccelerationRows];

// The last row whose "MouseSpeed" equals `speed` and whose thresholds are at
// least `threshold1` and `threshold2`; `unmatched` when there is none.
int FindAccelerationRow(std::int32_t speed, std::int32_t threshold1, std::int32_t threshold2,
                        int unmatched);
