#include "cli/KeyNames.h"

#include <cstdio>

namespace {

struct NamedCode {
  std::uint8_t code;
  const char* name;
};

constexpr NamedCode kNamedKeys[] = {
    {0x28, "Enter"},
    {0x29, "Esc"},
    {0x2A, "Backspace"},
    {0x2B, "Tab"},
    {0x2C, "Space"},
    {0x2D, "-"},
    {0x2E, "="},
    {0x2F, "["},
    {0x30, "]"},
    {0x31, "\\"},
    {0x32, "#"},
    {0x33, ";"},
    {0x34, "'"},
    {0x35, "`"},
    {0x36, ","},
    {0x37, "."},
    {0x38, "/"},
    {0x39, "Caps Lock"},
    {0x46, "Print Screen"},
    {0x47, "Scroll Lock"},
    {0x48, "Pause"},
    {0x49, "Insert"},
    {0x4A, "Home"},
    {0x4B, "Page Up"},
    {0x4C, "Delete"},
    {0x4D, "End"},
    {0x4E, "Page Down"},
    {0x4F, "Right"},
    {0x50, "Left"},
    {0x51, "Down"},
    {0x52, "Up"},
    {0x53, "Num Lock"},
    {0x54, "Keypad /"},
    {0x55, "Keypad *"},
    {0x56, "Keypad -"},
    {0x57, "Keypad +"},
    {0x58, "Keypad Enter"},
    {0x63, "Keypad ."},
    {0x65, "Menu"},
    {0xE0, "Left Ctrl"},
    {0xE1, "Left Shift"},
    {0xE2, "Left Alt"},
    {0xE3, "Left Windows"},
    {0xE4, "Right Ctrl"},
    {0xE5, "Right Shift"},
    {0xE6, "Right Alt"},
    {0xE7, "Right Windows"},
    {0xF0, "left button"},
    {0xF1, "right button"},
    {0xF2, "middle button"},
    {0xF3, "X button 2"},
    {0xF4, "X button 1"},
};

}  // namespace

std::string KeyName(std::uint8_t code) {
  if (code >= 0x04 && code <= 0x1D) return std::string(1, static_cast<char>('A' + code - 0x04));
  if (code >= 0x1E && code <= 0x26) return std::string(1, static_cast<char>('1' + code - 0x1E));
  if (code == 0x27) return "0";
  if (code >= 0x3A && code <= 0x45) return "F" + std::to_string(code - 0x3A + 1);
  if (code >= 0x68 && code <= 0x73) return "F" + std::to_string(code - 0x68 + 13);
  if (code >= 0x59 && code <= 0x61) return "Keypad " + std::to_string(code - 0x59 + 1);
  if (code == 0x62) return "Keypad 0";
  for (const NamedCode& key : kNamedKeys) {
    if (key.code == code) return key.name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "key 0x%02X", code);
  return text;
}

std::string KeyCombinationName(std::uint8_t key, std::uint8_t modifiers) {
  static constexpr NamedCode kModifiers[] = {
      {0x04, "Ctrl"}, {0x02, "Shift"}, {0x08, "Alt"}, {0x10, "Windows"}};
  std::string text;
  if ((modifiers & 0x01) == 0) {
    for (const NamedCode& modifier : kModifiers) {
      if ((modifiers & modifier.code) != 0) text += std::string(modifier.name) + "+";
    }
  }
  return text + KeyName(key);
}
