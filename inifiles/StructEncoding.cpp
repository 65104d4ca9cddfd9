#include "inifiles/StructEncoding.h"

#include <cstdint>
#include <cstring>

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the two digits at `pair`, or -1 when either is not a hex digit.
int HexByteAt(const char* pair) {
  const int high = HexDigitValue(pair[0]);
  const int low = HexDigitValue(pair[1]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

}  // namespace

std::string EncodeStruct(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string text;
  text.reserve(2 * size + 2);
  std::uint8_t checksum = 0;
  auto append = [&text](std::uint8_t byte) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  };
  for (std::size_t i = 0; i < size; ++i) {
    append(bytes[i]);
    checksum = static_cast<std::uint8_t>(checksum + bytes[i]);
  }
  append(checksum);
  return text;
}

bool DecodeStruct(const char* text, void* out, std::size_t size) {
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(text);
  if (length < 2 || length % 2 != 0 || length / 2 - 1 != size) return false;

  // Check everything before the first byte of `out` is touched.
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const int byte = HexByteAt(text + 2 * i);
    if (byte < 0) return false;
    sum += static_cast<unsigned>(byte);
  }
  const int checksum = HexByteAt(text + 2 * size);
  if (checksum < 0 || static_cast<unsigned>(checksum) != (sum & 0xFFu)) return false;

  auto* bytes = static_cast<std::uint8_t*>(out);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(HexByteAt(text + 2 * i));
  }
  return true;
}
