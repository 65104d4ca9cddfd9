// The windows of input_target. Each has a role, the name under which the log
// records it. The window that takes the keyboard ("keys") always exists; the
// others are built on request:
// - tilt trees, one top-level host each, side by side:
//   "hscroll-host": "hscroll" (class QmxHScrollPane, WS_HSCROLL) above
//                   "plain" (class QmxPlainPane, no scroll bar anywhere near);
//   "bar-host":     "wwg" (class _WwG) above "bar", a horizontal ScrollBar
//                   control reaching to the host's right side;
//   "nobar-host":   "ogrid" (class OGrid) beside "vbar", a vertical ScrollBar,
//                   and above "shortbar", a horizontal one that ends left of
//                   the middle of "ogrid";
//   "excel-host":   "excel7" (class EXCEL7) above "excel-bar", a horizontal
//                   ScrollBar control;
//   "mozilla-host": "mozilla" (class MozillaWindowClass) filling it;
//   "pane-host":    "pane" (class paneClassDC) above "pane-box", which holds
//                   "pane-bar", a horizontal ScrollBar that begins 25 pixels
//                   left of the pane and ends 25 pixels right of it;
//   "far-pane-host": the same with "far-pane" (class VISIOG), whose
//                   "far-pane-bar" begins 26 pixels left of it;
// - "winamp": a top-level window of class "Winamp v1.x".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "EventLog.h"

class WindowTrees {
 public:
  WindowTrees(HINSTANCE instance, EventLog& log);

  void CreateTiltTrees();
  void CreateWinampWindow();
  // Created last, so that it ends up in front and holds the keyboard focus.
  HWND CreateKeyWindow();
  // For ./run instead of the key window: the demo window (DemoWindow.h),
  // in the role "keys".
  HWND AddDemoWindow();
  // One "window" line per window, in creation order.
  void LogWindows() const;
  // The role of a window of this program, or "other".
  const char* RoleOf(HWND window) const;

 private:
  struct Entry {
    const char* role;
    HWND handle;
  };

  HWND Top(const char* role, const char* className, RECT screen);
  HWND Child(const char* role, const char* className, HWND parent, RECT client, DWORD style = 0);
  HWND Bar(const char* role, HWND parent, RECT client, DWORD barStyle);
  void RegisterWindowClass(const char* className);

  HINSTANCE instance_;
  EventLog& log_;
  std::vector<std::string> registered_;
  std::vector<Entry> windows_;
};
