// Windows, messages, timers, the message loop, window look-up, foreground
// handling and pop-up menus (user32).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Framework.h"
#include "platform/Handles.h"

namespace plat {

struct WindowCreateParams {
  const char* title = "";
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Creates a top-level window driven by `window` (class style 0, no cursor,
  // brush or icon). WM_CREATE reaches the object before this returns. When
  // WM_CREATE answers -1 the window is destroyed again (WM_DESTROY reaches the
  // object) and the result is 0.
  virtual WindowHandle CreateFrame(FrameWindow& window, const WindowCreateParams& params) = 0;
  virtual void DestroyFrame(WindowHandle window) = 0;  // DestroyWindow
  virtual LResult DefaultProc(WindowHandle window, std::uint32_t message, WParam wParam,
                              LParam lParam) = 0;  // DefWindowProcA
  // Runs the window thread's message loop until WM_QUIT; the main window's
  // destruction ends it.
  virtual int RunMessageLoop() = 0;
  virtual void PostQuit(int exitCode) = 0;  // PostQuitMessage

  virtual std::uint32_t RegisterMessage(const char* name) = 0;  // RegisterWindowMessageA
  virtual WindowHandle FindByTitle(const char* title) = 0;      // FindWindowA(NULL, title)
  virtual bool Post(WindowHandle window, std::uint32_t message, WParam wParam,
                    LParam lParam) = 0;  // PostMessageA
  virtual bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) = 0;
  virtual bool KillTimer(WindowHandle window, std::uintptr_t id) = 0;
  virtual void SetExStyle(WindowHandle window,
                          std::uint32_t exStyle) = 0;  // SetWindowLongA GWL_EXSTYLE
  // Lets the message reach the window from programs of a lower integrity
  // level, which UIPI would otherwise stop when this program runs elevated:
  // ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, NULL).
  virtual bool AllowFromLowerLevels(WindowHandle window, std::uint32_t message) = 0;

  virtual bool IsIconic(WindowHandle window) = 0;
  virtual void ShowWindow(WindowHandle window, int command) = 0;
  virtual void SetForeground(WindowHandle window) = 0;            // SetForegroundWindow
  virtual void SetActive(WindowHandle window) = 0;                // SetActiveWindow
  virtual WindowHandle LastActivePopup(WindowHandle window) = 0;  // GetLastActivePopup
  virtual WindowHandle Foreground() = 0;                          // GetForegroundWindow
  virtual std::uint32_t ProcessIdOf(WindowHandle window) = 0;     // GetWindowThreadProcessId
  virtual bool CursorPos(Point& point) = 0;                       // GetCursorPos

  virtual MenuHandle CreatePopupMenu() = 0;
  virtual bool AppendMenu(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                          const char* text) = 0;                                // AppendMenuA
  virtual bool SetMenuDefaultItem(MenuHandle menu, std::uint32_t command) = 0;  // by command
  // TrackPopupMenu(menu, flags, x, y, 0, owner, NULL): returns when the menu closes.
  virtual bool TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                              WindowHandle owner) = 0;
  virtual void DestroyMenu(MenuHandle menu) = 0;
};

}  // namespace plat
