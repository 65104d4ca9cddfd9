#include "pointer/AccelerationTable.h"

// Row i: 1 to 10 lower the first threshold from 13 to 4; 11 to 19 keep it at
// 4 and lower the second from 13 to 5.
const AccelerationRow AccelerationTable[kAccelerationRows] = {
    {0, 0, 0},                                                  //
    {1, 13, 0}, {1, 12, 0}, {1, 11, 0}, {1, 10, 0}, {1, 9, 0},  //  1 to 5
    {1, 8, 0},  {1, 7, 0},  {1, 6, 0},  {1, 5, 0},  {1, 4, 0},  //  6 to 10
    {2, 4, 13}, {2, 4, 12}, {2, 4, 11}, {2, 4, 10}, {2, 4, 9},  // 11 to 15
    {2, 4, 8},  {2, 4, 7},  {2, 4, 6},  {2, 4, 5},              // 16 to 19
};

int FindAccelerationRow(std::int32_t speed, std::int32_t threshold1, std::int32_t threshold2,
                        int unmatched) {
  int found = unmatched;
  for (int i = 0; i < kAccelerationRows; ++i) {
    const AccelerationRow& row = AccelerationTable[i];
    if (row.MouseSpeed == speed && row.MouseThreshold1 >= threshold1 &&
        row.MouseThreshold2 >= threshold2) {
      found = i;
    }
  }
  return found;
}
