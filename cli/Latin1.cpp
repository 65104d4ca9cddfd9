/*
 * Converts between single-byte text and UTF-8, where each byte from 0x80 up becomes two.
 */
#include "cli/Latin1.h"

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes 0xC3
      // 0xA9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::optional<std::string> Utf8ToLatin1(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      continue;
    }
    // Only the two-byte forms of U+0080 to U+00FF: lead byte 0xC2 or 0xC3.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // The reverse: 0xC3 0xA9 gives 0xC0 | 0x29, which is 0xE9.
    bytes += static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
    ++i;
  }
  return bytes;
}
