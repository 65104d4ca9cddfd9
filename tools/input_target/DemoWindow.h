// The demo target window of ./run: a visible window with a caption and a
// horizontal scroll bar, put in front with the pointer over it, so that
// both the keys and the tilt scrolling that the mouse's buttons produce
// reach it. It shows the text typed into it and its scroll position, so
// that a picture of the screen shows what it received.
#pragma once

#include <windows.h>

constexpr char kDemoTitle[] = "QMX demo target: the mouse's keys and scrolling land here";

HWND CreateDemoWindow(HINSTANCE instance);
