// The window messages of a real left or right arrow key stroke, as the
// player commands and the tilt functions post them to other programs.
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace keystroke {

constexpr std::uint32_t kWmKeyDown = 0x0100;
constexpr std::uint32_t kWmKeyUp = 0x0101;
constexpr plat::WParam kVkLeft = 0x25;
constexpr plat::WParam kVkRight = 0x27;
// Repeat count 1 and the key's scan code (0x4B, 0x4D); arrows are extended
// keys; key-up adds the previous-state and transition bits.
constexpr plat::LParam kLeftDownBits = 0x014B0001;
constexpr plat::LParam kLeftUpBits = static_cast<plat::LParam>(0xC14B0001u);
constexpr plat::LParam kRightDownBits = 0x014D0001;
constexpr plat::LParam kRightUpBits = static_cast<plat::LParam>(0xC14D0001u);

}  // namespace keystroke
