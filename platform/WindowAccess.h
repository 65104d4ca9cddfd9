// The view of other programs' windows and of the pointer, for tilt scrolling
// and media-player control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/Handles.h"

namespace plat {

class WindowAccess {
 public:
  virtual ~WindowAccess() = default;

  virtual bool CursorPos(Point& point) = 0;                    // GetCursorPos
  virtual void SetCursor(std::int32_t x, std::int32_t y) = 0;  // SetCursorPos
  virtual bool ButtonsSwapped() = 0;                           // GetSystemMetrics(SM_SWAPBUTTON)
  virtual WindowHandle WindowAt(Point screen) = 0;             // WindowFromPoint
  virtual WindowHandle DesktopWindow() = 0;                    // GetDesktopWindow
  // GetClassNameA: always terminates buffer; an empty name when it fails.
  virtual std::size_t ClassName(WindowHandle window, char* buffer, std::size_t size) = 0;
  virtual WindowHandle Parent(WindowHandle window) = 0;  // GetParent
  // ScreenToClient(window) then ChildWindowFromPoint(window, client point).
  virtual WindowHandle ChildAt(WindowHandle window, Point screen) = 0;
  virtual WindowHandle FirstChild(WindowHandle window) = 0;      // GetWindow GW_CHILD
  virtual WindowHandle NextSibling(WindowHandle window) = 0;     // GetWindow GW_HWNDNEXT
  virtual WindowHandle PrevSibling(WindowHandle window) = 0;     // GetWindow GW_HWNDPREV
  virtual std::uint32_t Style(WindowHandle window) = 0;          // GetWindowLongA GWL_STYLE
  virtual bool WindowRect(WindowHandle window, Rect& rect) = 0;  // GetWindowRect
  // EnumChildWindows; the visitor returns false to stop.
  virtual void EnumDescendants(WindowHandle window,
                               const std::function<bool(WindowHandle)>& visitor) = 0;
  virtual bool Post(WindowHandle window, std::uint32_t message, WParam wParam,
                    LParam lParam) = 0;  // PostMessageA

  // FindWindowA; either name may be null.
  virtual WindowHandle FindTopWindow(const char* className, const char* title) = 0;
  // A sent message, bounded: SendMessageTimeoutA with SMTO_ABORTIFHUNG and at
  // most 1,000 ms, so a window that does not answer never blocks the caller.
  virtual LResult Send(WindowHandle window, std::uint32_t message, WParam wParam,
                       LParam lParam) = 0;
  virtual WindowHandle ForegroundWindow() = 0;              // GetForegroundWindow
  virtual std::uint32_t ThreadOf(WindowHandle window) = 0;  // GetWindowThreadProcessId(w, NULL)
  virtual bool AttachInput(std::uint32_t fromThread, std::uint32_t toThread, bool on) = 0;
  virtual bool SetForeground(WindowHandle window) = 0;  // SetForegroundWindow
  // ExpandEnvironmentStringsA; always terminates out.
  virtual std::size_t ExpandEnvironment(const char* text, char* out, std::size_t size) = 0;
  virtual bool Run(const char* commandLine) = 0;  // WinExec(SW_SHOWNORMAL)
};

}  // namespace plat
