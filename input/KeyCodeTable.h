// Translation of the stored key codes (HID keyboard usages, 240-244 for the
// mouse buttons) into Windows virtual keys.
#pragma once

#include <cstdint>

#include "platform/InputSink.h"

struct KeyCodeEntry {
  std::uint8_t code;
  std::uint8_t virtualKey;  // US layout; for codes 4-69 the look-up goes by scan code instead
  std::uint8_t scanCode;    // set-1 make code, given for codes 4-69 only
};

constexpr int kKeyCodeCount = 109;
extern const KeyCodeEntry KeyCodeTable[kKeyCodeCount];

struct VirtualKeyLookup {
  bool found;
  std::uint8_t vk;
};

// Codes 4-69 give the key at the row's scan code under the active layout
// (sink.ScanToVk), every other code the row's virtual key; a code without a
// row gives {false, 0}.
VirtualKeyLookup CodeToVirtualKey(std::uint8_t code, plat::InputSink& sink);

// Left and right Shift, Ctrl and Alt to VK_SHIFT, VK_CONTROL and VK_MENU;
// every other key, the Windows keys included, unchanged.
std::uint8_t GenericModifier(std::uint8_t vk);
