#include "pointer/DecimalText.h"

#include <cstdio>
#include <limits>

std::int32_t ParseDecimal(const char* text) {
  if (text == nullptr) return 0;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;

  // Accumulated as a magnitude in 64 bits and capped just past the int32
  // range, so that any number of digits stays defined.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

DecimalText FormatDecimal(std::int32_t value) {
  DecimalText result{};
  std::snprintf(result.text, sizeof result.text, "%d", static_cast<int>(value));
  return result;
}
