#include "TrayIconQuery.h"

// after windows.h, which it needs
#include <shellapi.h>

#include "Notices.h"

namespace e2e {

bool TrayIconShown(HWND window) {
  NOTIFYICONDATAA icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = kTrayIconId;
  return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

}  // namespace e2e
