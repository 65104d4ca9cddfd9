// Whether the monitor's tray icon exists, asked of the shell itself:
// Shell_NotifyIconA with NIM_MODIFY and nothing to change succeeds for an
// icon of that window and ID, and fails when there is none.
#pragma once

#include <windows.h>

namespace e2e {

bool TrayIconShown(HWND window);

}  // namespace e2e
