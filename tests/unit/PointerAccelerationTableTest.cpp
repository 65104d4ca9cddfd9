/*
 * Pins the acceleration table row by row, then checks the search that turns a speed and two
 * thresholds back into a row index. The expected search results follow from the row formulas of
 * the first test, so a change to the table changes them too.
 */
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

struct TableScanCase {
  int speed, threshold1, threshold2;
  int row;  // kUnmatched when no row fits
};

void PrintTo(const TableScanCase& c, std::ostream* os) {
  *os << c.speed << " " << c.threshold1 << " " << c.threshold2;
}
// Lies outside the row indexes 0 to 19, so the fallback cannot be mistaken for a row.
constexpr int kUnmatched = -7;

class PointerAccelerationScanTest : public ::testing::TestWithParam<TableScanCase> {};

// A row fits when its speed is equal and both of its thresholds are at least the ones asked for;
// the highest fitting index is returned. For 2, 4, 13 only row 11 fits, since 24 - 11 = 13 and
// later rows have less.
TEST_P(PointerAccelerationScanTest, TheLastFittingRowWins) {
  const TableScanCase& c = GetParam();
  EXPECT_EQ(FindAccelerationRow(c.speed, c.threshold1, c.threshold2, kUnmatched), c.row)
      << c.speed << " " << c.threshold1 << " " << c.threshold2;
}

INSTANTIATE_TEST_SUITE_P(Values, PointerAccelerationScanTest,
                         ::testing::Values(TableScanCase{1, 4, 0, 10},  // rows 1 to 10 all fit
                                           TableScanCase{1, 13, 0, 1},  // only row 1
                                           TableScanCase{1, 6, 10, kUnmatched},
                                           TableScanCase{0, 0, 0, 0}, TableScanCase{0, -5, -5, 0},
                                           TableScanCase{2, 4, 13, 11}, TableScanCase{2, 4, 5, 19},
                                           TableScanCase{2, 3, 0, 19},
                                           TableScanCase{2, 5, 0, kUnmatched},
                                           TableScanCase{3, 0, 0, kUnmatched}));

}  // namespace
