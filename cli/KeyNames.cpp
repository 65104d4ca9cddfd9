/*
 * Turns key codes and modifier bits into printable names, with a hexadecimal fallback for codes
 * the table does not name.
 */
#include "cli/KeyNames.h"

#include <cstdio>

#include "input/KeyCodeTable.h"

std::string KeyName(std::uint8_t code) {
  if (const char* name = KeyCodeName(code)) return name;
  char text[16];
  std::snprintf(text, sizeof text, "key 0x%02X", code);
  return text;
}

std::string KeyCombinationName(std::uint8_t key, std::uint8_t modifiers) {
  struct NamedBit {
    std::uint8_t bit;
    const char* name;
  };
  static constexpr NamedBit kModifiers[] = {
      {0x04, "Ctrl"}, {0x02, "Shift"}, {0x08, "Alt"}, {0x10, "Windows"}};
  std::string text;
  if ((modifiers & 0x01) == 0) {
    for (const NamedBit& modifier : kModifiers) {
      if ((modifiers & modifier.bit) != 0) text += std::string(modifier.name) + "+";
    }
  }
  return text + KeyName(key);
}
