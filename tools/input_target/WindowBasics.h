// What every window class of input_target shares.
#pragma once

#include <windows.h>

// A class with the arrow cursor and the window colour as background.
void RegisterTargetClass(HINSTANCE instance, const char* className, WNDPROC procedure);

// What every window of input_target does with the messages its own
// procedure leaves: WM_CLOSE ends the program; the keys that would open the
// window menu (Alt, F10), whose modal loop swallows the keys that follow,
// are dropped; everything else gets the default handling.
LRESULT HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
