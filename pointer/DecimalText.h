// The decimal text in which the registry holds the pointer settings.
#pragma once

#include <cstdint>

// Digits with an optional leading sign, read up to the first other
// character; text without a leading digit gives 0. A number beyond the int32
// range saturates at INT32_MIN or INT32_MAX.
std::int32_t ParseDecimal(const char* text);

// Room for "-2147483648" and its terminator.
constexpr int kDecimalTextSize = 12;

struct DecimalText {
  char text[kDecimalTextSize];
};

DecimalText FormatDecimal(std::int32_t value);
