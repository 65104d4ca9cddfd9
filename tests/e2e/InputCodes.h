// The codes the input tests share: the keys their macros press (virtual-key
// and scan code), the device event classes they send, the button their
// macros are on.
#pragma once

#include "InputTarget.h"

namespace e2e {
namespace input {

inline constexpr unsigned kVkA = 0x41, kScanA = 0x1E;
inline constexpr unsigned kVkB = 0x42, kScanB = 0x30;
inline constexpr unsigned kVkControl = 0x11, kScanControl = 0x1D;
inline constexpr unsigned kButtonEvent = 0x4000;
inline constexpr unsigned kProfileEvent = 0x7000;
inline constexpr unsigned kReleased = 0x0100;
inline constexpr int kMacroButton = 3;

// A key or a mouse button message, as a macro plays them.
inline bool IsInput(const TargetMessage& message) { return message.IsKey() || message.IsButton(); }

}  // namespace input
}  // namespace e2e
