// The codes the tests write into macro actions: two keys (their HID usage
// IDs), the left mouse button, and the press and release states; and a wait
// long enough that a macro is still playing when a test acts on it.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kKeyA = 0x04;  // US: vk 41, scan 1E
inline constexpr std::uint8_t kKeyB = 0x05;  // US: vk 42, scan 30
inline constexpr std::uint8_t kLeftButton = 240;
inline constexpr std::uint8_t kPress = 1;
inline constexpr std::uint8_t kRelease = 2;
inline constexpr std::uint32_t kLongWaitMs = 5000;
