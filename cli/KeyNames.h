// Names of the codes a macro action or a key combination carries: usages of
// the USB HID Keyboard/Keypad page, and the mouse-button codes 240 to 244,
// as the key-code table (input/KeyCodeTable.h) names them.
#pragma once

#include <cstdint>
#include <string>

// "A", "F4", "Left Ctrl", "left button"; "key 0x73" for a usage without a name.
std::string KeyName(std::uint8_t code);

// A KeyCombination's modifier bits (0x02 Shift, 0x04 Ctrl, 0x08 Alt,
// 0x10 Windows key; 0x01 none, which overrides them) and key:
// "Ctrl+Shift+I", or just "I".
std::string KeyCombinationName(std::uint8_t key, std::uint8_t modifiers);
