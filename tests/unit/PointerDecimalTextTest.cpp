/*
 * Checks the conversion between decimal text and 32-bit integers in both directions. Parsing takes
 * an optional sign and the digits up to the first other character, gives 0 when there is no digit
 * to take, and stops at the int32 limits instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "pointer/DecimalText.h"

namespace {

struct ParseCase {
  const char* text;
  std::int32_t value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PointerDecimalTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PointerDecimalTextTest, ReadsDigitsWithAnOptionalSign) {
  EXPECT_EQ(ParseDecimal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// ParseCase holds bare pointers, so these strings have namespace scope to outlive the tests. The
// second is built from the first and must stay below it.
const std::string kManyNines(400, '9');
const std::string kManyNegativeNines = "-" + kManyNines;

INSTANTIATE_TEST_SUITE_P(
    Texts, PointerDecimalTextTest,
    ::testing::Values(ParseCase{"", 0}, ParseCase{"12", 12}, ParseCase{"0005", 5},
                      ParseCase{"-1", -1}, ParseCase{"+7", 7}, ParseCase{"12abc", 12},
                      ParseCase{"3 4", 3}, ParseCase{"abc", 0}, ParseCase{"-", 0},
                      ParseCase{"--1", 0}, ParseCase{" 5", 0}, ParseCase{"2147483647", 2147483647},
                      ParseCase{"2147483648", 2147483647}, ParseCase{"-2147483648", INT32_MIN},
                      ParseCase{"-2147483649", INT32_MIN}, ParseCase{kManyNines.c_str(), INT32_MAX},
                      ParseCase{kManyNegativeNines.c_str(), INT32_MIN}));

TEST(PointerDecimalText, FormatsEveryInt32) {
  EXPECT_STREQ(FormatDecimal(0).text, "0");
  EXPECT_STREQ(FormatDecimal(-1).text, "-1");
  EXPECT_STREQ(FormatDecimal(INT32_MIN).text, "-2147483648");
  EXPECT_STREQ(FormatDecimal(INT32_MAX).text, "2147483647");
}

}  // namespace
