// Tilt wheel: scrolls the window under the pointer sideways.
#pragma once

#include <cstdint>

#include "platform/InputSink.h"
#include "platform/WindowAccess.h"

// Tilt directions as the device event dispatch passes them.
constexpr int kTiltLeft = +1;
constexpr int kTiltRight = -1;

// Finds the horizontal scroll bar or scrollable window belonging to the spot
// under the pointer and scrolls it tiltSpeed steps (none when 0 or less) by
// the method that the class of the window under the pointer calls for.
// Nothing happens over the desktop, its icon list or where nothing is found.
void TiltScroll(int direction, std::int32_t tiltSpeed, plat::WindowAccess& windows,
                plat::InputSink& sink);
