// The words `show` uses for button functions, macro actions and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cli/ButtonFunctionText.h"
#include "cli/KeyNames.h"

namespace {

struct ButtonCase {
  int functionType;
  void (*fill)(MacroKeyInfo&);
  const char* expected;
};

void Combination(MacroKeyInfo& b, std::uint8_t key, std::uint8_t modifiers) {
  const std::uint8_t bytes[4] = {key, modifiers, 0, 0};
  std::memcpy(b.Actions, bytes, sizeof bytes);
}

TEST(QmxprofileButtonText, EachKindOfFunctionInWords) {
  const ButtonCase cases[] = {
      {0, nullptr, "no function"},
      {1, nullptr, "left button"},
      {8, nullptr, "X button 2"},
      {5, [](MacroKeyInfo& b) { Combination(b, 0x06, 0x04); }, "key combination Ctrl+C"},
      {5, [](MacroKeyInfo& b) { Combination(b, 0x0C, 0x1E); },
       "key combination Ctrl+Shift+Alt+Windows+I"},
      // The no-modifier bit overrides the others, as the monitor plays it.
      {5, [](MacroKeyInfo& b) { Combination(b, 0x2B, 0x05); }, "key combination Tab"},
      {16,
       [](MacroKeyInfo& b) {
         std::strcpy(b.MacroName, "Burst");
         b.ActionCount = 1;
         b.RepeatCount = 2;
       },
       "macro 'Burst': 1 action, repeat 2"},
      {16, [](MacroKeyInfo& b) { b.ActionCount = 45; }, "macro '': 40 actions, repeat 0"},
      {17, [](MacroKeyInfo& b) { std::strcpy(b.ProgramPath, "C:\\Tools\\calc.exe"); },
       "program C:\\Tools\\calc.exe"},
      {21,
       [](MacroKeyInfo& b) {
         b.FunctionParam1 = 3;
         b.FunctionParam2 = -9;
       },
       "function 21 (parameters 3, -9)"},
      {22, nullptr, "OTG speed 25"},
      {31, nullptr, "media: volume up"},
      {57, nullptr, "shortcut Ctrl+A"},
      {67, nullptr, "shortcut Alt+Space+X"},
      {99, nullptr, "function 99"},
  };
  ProfileRecord profile;
  std::memset(&profile, 0, sizeof profile);
  profile.OTGSpeed = 25;
  for (const ButtonCase& row : cases) {
    SCOPED_TRACE(row.expected);
    MacroKeyInfo button;
    std::memset(&button, 0, sizeof button);
    button.FunctionType = static_cast<std::uint8_t>(row.functionType);
    if (row.fill != nullptr) row.fill(button);
    EXPECT_EQ(ButtonFunctionText(profile, button), row.expected);
  }
}

TEST(QmxprofileButtonText, MacroActionsAndKeyNames) {
  EXPECT_EQ(MacroActionText({0x0B, 1, 40}), "press H, then 40 ms");
  EXPECT_EQ(MacroActionText({0xF0, 2, 0}), "release left button, then 0 ms");
  EXPECT_EQ(MacroActionText({0x04, 3, 65535}), "kind 3 A, then 65535 ms");
  const std::pair<std::uint8_t, const char*> keys[] = {
      {0x04, "A"},
      {0x1D, "Z"},
      {0x1E, "1"},
      {0x26, "9"},
      {0x27, "0"},
      {0x3A, "F1"},
      {0x45, "F12"},
      {0x68, "F13"},
      {0x73, "F24"},
      {0x59, "Keypad 1"},
      {0x62, "Keypad 0"},
      {0xE0, "Left Ctrl"},
      {0xE7, "Right Windows"},
      {0xF3, "X button 2"},
      {0xF4, "X button 1"},
      {0x00, "key 0x00"},
      {0x74, "key 0x74"},
      {0xFF, "key 0xFF"},
  };
  for (const auto& [code, name] : keys) EXPECT_EQ(KeyName(code), name) << int{code};
}

}  // namespace
