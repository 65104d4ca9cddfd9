// The monitor's tray icon as the shell has it.
#pragma once

#include <windows.h>

namespace e2e {

// Whether it exists, asked of the shell itself: Shell_NotifyIconA with
// NIM_MODIFY and nothing to change succeeds for an icon of that window and
// ID, and fails when there is none.
bool TrayIconShown(HWND window);
// Takes it away, as a shell that starts anew has lost it.
void ForgetTrayIcon(HWND window);

}  // namespace e2e
