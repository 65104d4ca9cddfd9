// Profile files for the input tests: button records (the 460-byte
// MacroKeyInfo layout) and the text of a Default<n>.gmp that carries them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace input {

// Key codes as macros and key combinations store them (keyboard usage IDs),
// and the mouse-button codes.
enum KeyCode : uint8_t {
  kKeyA = 0x04,
  kKeyB = 0x05,
  kKeyC = 0x06,
  kKeyD = 0x07,
  kLeftShift = 0xE1,
  kLeftButton = 240,
  kRightButton = 241,
  kMiddleButton = 242,
  kXButton2 = 243,
  kXButton1 = 244,
};

enum ActionKind : uint8_t { kPress = 1, kRelease = 2 };

// Modifier bits of a key combination.
enum ComboModifier : uint8_t {
  kNoModifiers = 0x01,
  kShift = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
  kWindows = 0x10
};

struct MacroAction {
  uint8_t code;
  ActionKind kind;
  uint16_t delayMs;
};

using ButtonRecord = std::array<uint8_t, 460>;

// Buttons are numbered as the device events number them, from 1; the record
// of button n is MacroKeyInfo<n-1>.
ButtonRecord MacroButton(int button, int repeatCount, const std::vector<MacroAction>& actions);
ButtonRecord KeyCombinationButton(int button, uint8_t key, uint8_t modifiers);

// The structure encoding of a record: two upper-case hex digits per byte,
// then the checksum byte (the sum of the bytes modulo 256).
std::string StructValue(const ButtonRecord& record);

// The text of a profile file, section "Setting". It starts with the values a
// default profile has for the pointer, tilt, media and button-swap keys, so
// that switching to it never applies an absent (-1) setting.
class ProfileText {
 public:
  ProfileText();
  ProfileText& Set(const std::string& key, int value);
  ProfileText& Button(int button, const ButtonRecord& record);
  std::string Text() const;

 private:
  void SetText(const std::string& key, const std::string& value);
  std::vector<std::pair<std::string, std::string>> keys_;
};

}  // namespace input
}  // namespace e2e
