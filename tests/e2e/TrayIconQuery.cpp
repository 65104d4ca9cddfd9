/*
 * Addresses one icon by its window and kTrayIconId, the pair IconOf fills in, to probe it or
 * delete it.
 */
#include "TrayIconQuery.h"

// after windows.h, which it needs
#include <shellapi.h>

#include "Notices.h"

namespace e2e {

namespace {

NOTIFYICONDATAA IconOf(HWND window) {
  // Zeroed uFlags mark no field as valid, so NIM_MODIFY alters nothing.
  NOTIFYICONDATAA icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = kTrayIconId;
  return icon;
}

}  // namespace

bool TrayIconShown(HWND window) {
  NOTIFYICONDATAA icon = IconOf(window);
  return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

void ForgetTrayIcon(HWND window) {
  NOTIFYICONDATAA icon = IconOf(window);
  Shell_NotifyIconA(NIM_DELETE, &icon);
}

}  // namespace e2e
