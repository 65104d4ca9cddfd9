// The stored key codes (HID keyboard usages, 240-244 for the mouse buttons):
// the Windows virtual key each is sent as, and the name tools show for it.
#pragma once

#include <cstdint>

#include "platform/InputSink.h"

struct KeyCodeEntry {
  std::uint8_t code;
  // US layout; for codes 4-69 the look-up goes by scan code instead. 0: a
  // code that has a name but is never sent.
  std::uint8_t virtualKey;
  std::uint8_t scanCode;  // set-1 make code, given for codes 4-69 only
  const char* name;       // "A", "F4", "Left Ctrl", "left button"
};

constexpr int kKeyCodeCount = 122;

// The InputSink::KeyEvent flag of a key's release (KEYEVENTF_KEYUP).
constexpr std::uint32_t kKeyEventKeyUp = 0x0002;
extern const KeyCodeEntry KeyCodeTable[kKeyCodeCount];

struct VirtualKeyLookup {
  bool found;
  std::uint8_t vk;
};

// Codes 4-69 give the key at the row's scan code under the active layout
// (sink.ScanToVk), every other code the row's virtual key; a code without a
// row, or whose row has no virtual key, gives {false, 0}.
VirtualKeyLookup CodeToVirtualKey(std::uint8_t code, plat::InputSink& sink);

// The row's name; null for a code without a row.
const char* KeyCodeName(std::uint8_t code);

// Left and right Shift, Ctrl and Alt to VK_SHIFT, VK_CONTROL and VK_MENU;
// every other key, the Windows keys included, unchanged.
std::uint8_t GenericModifier(std::uint8_t vk);
