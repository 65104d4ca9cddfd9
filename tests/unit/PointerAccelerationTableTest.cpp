#include <gtest/gtest.h>

#include <ostream>

#include "pointer/AccelerationTable.h"

namespace {

TEST(PointerAccelerationTable, RowsFollowTheirThresholdSteps) {
  EXPECT_EQ(AccelerationTable[0].MouseSpeed, 0);
  EXPECT_EQ(AccelerationTable[0].MouseThreshold1, 0);
  EXPECT_EQ(AccelerationTable[0].MouseThreshold2, 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(AccelerationTable[i].MouseSpeed, 1) << i;
    EXPECT_EQ(AccelerationTable[i].MouseThreshold1, 14 - i) << i;
    EXPECT_EQ(AccelerationTable[i].MouseThreshold2, 0) << i;
  }
  for (int i = 11; i <= 19; ++i) {
    EXPECT_EQ(AccelerationTable[i].MouseSpeed, 2) << i;
    EXPECT_EQ(AccelerationTable[i].MouseThreshold1, 4) << i;
    EXPECT_EQ(AccelerationTable[i].MouseThreshold2, 24 - i) << i;
  }
}

struct ScanCase {
  int speed, threshold1, threshold2;
  int row;  // kUnmatched when no row fits
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.speed << " " << c.threshold1 << " " << c.threshold2;
}
constexpr int kUnmatched = -7;

class PointerAccelerationScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PointerAccelerationScanTest, TheLastFittingRowWins) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(FindAccelerationRow(c.speed, c.threshold1, c.threshold2, kUnmatched), c.row)
      << c.speed << " " << c.threshold1 << " " << c.threshold2;
}

INSTANTIATE_TEST_SUITE_P(Values, PointerAccelerationScanTest,
                         ::testing::Values(ScanCase{1, 4, 0, 10},  // rows 1 to 10 all fit
                                           ScanCase{1, 13, 0, 1},  // only row 1
                                           ScanCase{1, 6, 10, kUnmatched}, ScanCase{0, 0, 0, 0},
                                           ScanCase{0, -5, -5, 0}, ScanCase{2, 4, 13, 11},
                                           ScanCase{2, 4, 5, 19}, ScanCase{2, 3, 0, 19},
                                           ScanCase{2, 5, 0, kUnmatched},
                                           ScanCase{3, 0, 0, kUnmatched}));

}  // namespace
