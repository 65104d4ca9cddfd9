// Frame windows, the message loop, timers, foreground handling and pop-up
// menus. Every message of a frame window goes to its FrameWindow object.
#include <cstddef>

#include "platform/WindowSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

static_assert(sizeof(CopyDataView) == sizeof(COPYDATASTRUCT));
static_assert(offsetof(CopyDataView, dwData) == offsetof(COPYDATASTRUCT, dwData));
static_assert(offsetof(CopyDataView, cbData) == offsetof(COPYDATASTRUCT, cbData));
static_assert(offsetof(CopyDataView, lpData) == offsetof(COPYDATASTRUCT, lpData));

constexpr char kFrameClassName[] = "QmxMonitorFrame";

HWND Hwnd(WindowHandle window) { return Native<HWND>(window); }
HMENU Hmenu(MenuHandle menu) { return Native<HMENU>(menu); }

class Win32WindowSystem final : public WindowSystem {
 public:
  WindowHandle CreateFrame(FrameWindow& window, const WindowCreateParams& params) override {
    if (!FrameClassRegistered()) return 0;
    HWND hwnd = ::CreateWindowExA(params.exStyle, kFrameClassName, params.title, params.style,
                                  params.x, params.y, params.width, params.height, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), &window);
    if (hwnd == nullptr) {
      // A creation refused before WM_NCDESTROY leaves the object detached all the same.
      window.AttachHandle(this, 0);
      return 0;
    }
    if (!mainWindowChosen_) {
      mainWindowChosen_ = true;
      mainWindow_ = hwnd;
    }
    return Opaque(hwnd);
  }

  void DestroyFrame(WindowHandle window) override { ::DestroyWindow(Hwnd(window)); }

  LResult DefaultProc(WindowHandle window, std::uint32_t message, WParam wParam,
                      LParam lParam) override {
    return ::DefWindowProcA(Hwnd(window), message, wParam, lParam);
  }

  int RunMessageLoop() override {
    MSG msg{};
    BOOL got;
    while ((got = ::GetMessageA(&msg, nullptr, 0, 0)) > 0) {
      if (OnlyFromTheSystem(msg.message, msg.lParam)) continue;  // posted by some program
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : -1;
  }

  void PostQuit(int exitCode) override { ::PostQuitMessage(exitCode); }

  std::uint32_t RegisterMessage(const char* name) override {
    return ::RegisterWindowMessageA(name);
  }

  WindowHandle FindByTitle(const char* title) override {
    return Opaque(::FindWindowA(nullptr, title));
  }

  bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
    return ::PostMessageA(Hwnd(window), message, wParam, lParam) != FALSE;
  }

  bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) override {
    return ::SetTimer(Hwnd(window), id, ms, nullptr) != 0;
  }

  bool KillTimer(WindowHandle window, std::uintptr_t id) override {
    return ::KillTimer(Hwnd(window), id) != FALSE;
  }

  void SetExStyle(WindowHandle window, std::uint32_t exStyle) override {
    ::SetWindowLongA(Hwnd(window), GWL_EXSTYLE, static_cast<LONG>(exStyle));
  }

  bool AllowFromLowerLevels(WindowHandle window, std::uint32_t message) override {
    return ::ChangeWindowMessageFilterEx(Hwnd(window), message, MSGFLT_ALLOW, nullptr) != FALSE;
  }

  bool IsIconic(WindowHandle window) override { return ::IsIconic(Hwnd(window)) != FALSE; }

  void ShowWindow(WindowHandle window, int command) override {
    ::ShowWindow(Hwnd(window), command);
  }

  void SetForeground(WindowHandle window) override { ::SetForegroundWindow(Hwnd(window)); }

  void SetActive(WindowHandle window) override { ::SetActiveWindow(Hwnd(window)); }

  WindowHandle LastActivePopup(WindowHandle window) override {
    return Opaque(::GetLastActivePopup(Hwnd(window)));
  }

  WindowHandle Foreground() override { return Opaque(::GetForegroundWindow()); }

  std::uint32_t ProcessIdOf(WindowHandle window) override {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(Hwnd(window), &processId);
    return processId;
  }

  bool CursorPos(Point& point) override {
    POINT position{};
    if (!::GetCursorPos(&position)) return false;
    point.x = position.x;
    point.y = position.y;
    return true;
  }

  MenuHandle CreatePopupMenu() override { return Opaque(::CreatePopupMenu()); }

  bool AppendMenu(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                  const char* text) override {
    return ::AppendMenuA(Hmenu(menu), flags, id, text) != FALSE;
  }

  bool SetMenuDefaultItem(MenuHandle menu, std::uint32_t command) override {
    return ::SetMenuDefaultItem(Hmenu(menu), command, FALSE) != FALSE;
  }

  bool TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                      WindowHandle owner) override {
    return ::TrackPopupMenu(Hmenu(menu), flags, x, y, 0, Hwnd(owner), nullptr) != FALSE;
  }

  void DestroyMenu(MenuHandle menu) override { ::DestroyMenu(Hmenu(menu)); }

 private:
  // Every message of a frame window, from WM_NCCREATE to WM_NCDESTROY.
  LRESULT Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Sent by another thread: not the system's own creation or destruction,
    // unless it comes from the default handling of a WM_CLOSE that another
    // thread sent, which destroys the window within that message.
    if (OnlyFromTheSystem(message, lParam) && ::InSendMessage() && closing_ == 0) return 0;
    if (message == WM_CLOSE) {
      ++closing_;
      const LRESULT result = RouteToObject(hwnd, message, wParam, lParam);
      --closing_;
      return result;
    }
    return RouteToObject(hwnd, message, wParam, lParam);
  }

  LRESULT RouteToObject(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && ObjectOf(hwnd) == nullptr) {
      Adopt(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    }
    FrameWindow* window = ObjectOf(hwnd);
    // A few messages (WM_GETMINMAXINFO) come before WM_NCCREATE names the object.
    if (window == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY && hwnd == refusedWindow_) {
      // Windows destroys a window whose WM_CREATE answered -1 with WM_DESTROY
      // first; Wine goes straight to WM_NCDESTROY. The object's shutdown runs
      // either way.
      refusedWindow_ = nullptr;
      window->WindowProc(WM_DESTROY, 0, 0);
    }
    LResult result = window->WindowProc(message, wParam, lParam);
    if (message == WM_CREATE && result == -1) refusedWindow_ = hwnd;
    if (message == WM_DESTROY && hwnd == refusedWindow_) refusedWindow_ = nullptr;
    if (message == WM_DESTROY && hwnd == mainWindow_) {
      mainWindow_ = nullptr;
      ::PostQuitMessage(0);
    }
    if (message == WM_NCDESTROY) Release(hwnd, *window);
    return result;
  }

  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<Win32WindowSystem&>(Windows()).Route(hwnd, message, wParam, lParam);
  }

  static bool FrameClassRegistered() {
    static const bool registered = [] {
      // Class style 0 and no icon, cursor or brush: those fields stay zero.
      WNDCLASSA frameClass{};
      frameClass.lpfnWndProc = &FrameProc;
      frameClass.hInstance = ::GetModuleHandleA(nullptr);
      frameClass.lpszClassName = kFrameClassName;
      return ::RegisterClassA(&frameClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
  }

  // The object passed to CreateWindowExA, known to the window from now on.
  void Adopt(HWND hwnd, const CREATESTRUCTA& creation) {
    auto* window = static_cast<FrameWindow*>(creation.lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->AttachHandle(this, Opaque(hwnd));
  }

  void Release(HWND hwnd, FrameWindow& window) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    window.AttachHandle(this, 0);
  }

  static FrameWindow* ObjectOf(HWND hwnd) {
    return reinterpret_cast<FrameWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }

  // The first frame created; its destruction ends the message loop.
  HWND mainWindow_ = nullptr;
  bool mainWindowChosen_ = false;
  // The window whose WM_CREATE answered -1, until it has had its WM_DESTROY.
  HWND refusedWindow_ = nullptr;
  // WM_CLOSE messages being handled (nested when one leads to another).
  int closing_ = 0;
};

}  // namespace

WindowSystem& Windows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace plat::win32
