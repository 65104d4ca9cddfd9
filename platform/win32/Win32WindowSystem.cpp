// Frame windows, the message loop, timers, foreground handling and pop-up
// menus. Every message of a frame window goes to its FrameWindow object.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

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
    FilterTheThreadsLoops();
    frames_.push_back(std::make_unique<Frame>());
    Frame* frame = frames_.back().get();
    frame->object = &window;
    adopting_ = frame;
    HWND hwnd = ::CreateWindowExA(params.exStyle, kFrameClassName, params.title, params.style,
                                  params.x, params.y, params.width, params.height, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    adopting_ = nullptr;
    if (hwnd == nullptr) {
      // A creation refused before WM_NCDESTROY leaves the object detached all the same.
      window.AttachHandle(this, 0);
      Forget(frame);
      return 0;
    }
    frame->creating = false;
    if (!mainWindowChosen_) {
      mainWindowChosen_ = true;
      mainWindow_ = hwnd;
    }
    return Opaque(hwnd);
  }

  void DestroyFrame(WindowHandle window) override {
    DestroyUnderWay destroying(*this, Hwnd(window));
    ::DestroyWindow(Hwnd(window));
  }

  // The default handling of WM_CLOSE destroys the window.
  LResult DefaultProc(WindowHandle window, std::uint32_t message, WParam wParam,
                      LParam lParam) override {
    if (message != WM_CLOSE) return ::DefWindowProcA(Hwnd(window), message, wParam, lParam);
    DestroyUnderWay destroying(*this, Hwnd(window));
    return ::DefWindowProcA(Hwnd(window), message, wParam, lParam);
  }

  int RunMessageLoop() override {
    MSG msg{};
    BOOL got;
    while ((got = ::GetMessageA(&msg, nullptr, 0, 0)) > 0) {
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
  // One frame window: its object and how far its life has come, so that the
  // messages of its creation and destruction reach the object once each, and
  // only while the system creates or destroys it.
  enum class Stage { kNew, kNcCreated, kCreated, kDestroying, kDestroyed };
  struct Frame {
    FrameWindow* object = nullptr;
    HWND hwnd = nullptr;
    bool creating = true;  // CreateWindowExA has not returned
    bool refused = false;  // WM_CREATE answered -1, so the system destroys it
    Stage stage = Stage::kNew;
  };

  // Marks a window's destruction by this program (DestroyWindow, or the
  // default handling of WM_CLOSE) for as long as the call runs.
  class DestroyUnderWay {
   public:
    DestroyUnderWay(Win32WindowSystem& system, HWND hwnd) : system_(system) {
      system_.destroying_.push_back(hwnd);
    }
    ~DestroyUnderWay() { system_.destroying_.pop_back(); }
    DestroyUnderWay(const DestroyUnderWay&) = delete;
    DestroyUnderWay& operator=(const DestroyUnderWay&) = delete;

   private:
    Win32WindowSystem& system_;
  };

  // Every message of a frame window, from WM_NCCREATE to WM_NCDESTROY.
  LRESULT Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && FrameOf(hwnd) == nullptr && adopting_ != nullptr) {
      Adopt(hwnd, *adopting_);
      adopting_ = nullptr;
    }
    Frame* frame = FrameOf(hwnd);
    // A few messages (WM_GETMINMAXINFO) come before WM_NCCREATE names the object.
    if (frame == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    // A real one never reaches a window procedure: DispatchMessageA calls its address.
    if (IsCallbackTimer(message, lParam)) return 0;
    if (IsLifeCycleMessage(message)) return RouteLifeCycle(*frame, message, wParam, lParam);
    return frame->object->WindowProc(message, wParam, lParam);
  }

  // Whoever posted or sent it, a creation message counts only inside the
  // window's CreateWindowExA and a destruction message only inside its
  // destruction by this program, each once and in the system's order.
  LRESULT RouteLifeCycle(Frame& frame, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameWindow& object = *frame.object;
    const bool destroying = frame.refused || std::find(destroying_.begin(), destroying_.end(),
                                                       frame.hwnd) != destroying_.end();
    const bool alive = frame.stage == Stage::kNcCreated || frame.stage == Stage::kCreated;
    switch (message) {
      case WM_NCCREATE:
        if (!frame.creating || frame.stage != Stage::kNew) return 0;
        frame.stage = Stage::kNcCreated;
        return object.WindowProc(message, wParam, lParam);
      case WM_CREATE: {
        if (!frame.creating || frame.stage != Stage::kNcCreated) return 0;
        frame.stage = Stage::kCreated;
        const LResult result = object.WindowProc(message, wParam, lParam);
        if (result == -1) frame.refused = true;
        return result;
      }
      case WM_DESTROY:
        if (!destroying || !alive) return 0;
        return Destroy(frame, wParam, lParam);
      default: {  // WM_NCDESTROY
        if (!destroying || frame.stage == Stage::kDestroying) return 0;
        // Windows destroys a window whose WM_CREATE answered -1 with
        // WM_DESTROY first; Wine goes straight to WM_NCDESTROY. The object's
        // shutdown runs either way.
        if (alive) Destroy(frame, 0, 0);
        const LResult result = object.WindowProc(message, wParam, lParam);
        Release(frame);
        return result;
      }
    }
  }

  LRESULT Destroy(Frame& frame, WPARAM wParam, LPARAM lParam) {
    frame.stage = Stage::kDestroying;
    const LResult result = frame.object->WindowProc(WM_DESTROY, wParam, lParam);
    frame.stage = Stage::kDestroyed;
    if (frame.hwnd == mainWindow_) {
      mainWindow_ = nullptr;
      ::PostQuitMessage(0);
    }
    return result;
  }

  // Installed with the first frame, for every message loop of the window
  // thread: the one of RunMessageLoop, and those of menus and dialogs.
  void FilterTheThreadsLoops() {
    if (filterHook_ != nullptr) return;
    filterHook_ =
        ::SetWindowsHookExA(WH_GETMESSAGE, &FilterRetrieved, nullptr, ::GetCurrentThreadId());
  }

  // Turns a callback timer tick addressed to a frame into WM_NULL as it is
  // taken from the queue, before any loop dispatches it.
  static LRESULT CALLBACK FilterRetrieved(int code, WPARAM removal, LPARAM message) {
    auto& system = static_cast<Win32WindowSystem&>(Windows());
    if (code == HC_ACTION && removal == PM_REMOVE) {
      MSG& taken = *reinterpret_cast<MSG*>(message);
      if (IsCallbackTimer(taken.message, taken.lParam) && system.IsFrame(taken.hwnd)) {
        taken.message = WM_NULL;
        taken.wParam = 0;
        taken.lParam = 0;
      }
    }
    return ::CallNextHookEx(system.filterHook_, code, removal, message);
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

  // The frame whose CreateWindowExA runs, known to the window from now on.
  void Adopt(HWND hwnd, Frame& frame) {
    frame.hwnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frame));
    frame.object->AttachHandle(this, Opaque(hwnd));
  }

  // A frame whose creation is refused stays until CreateWindowExA returns.
  void Release(Frame& frame) {
    ::SetWindowLongPtrA(frame.hwnd, GWLP_USERDATA, 0);
    frame.object->AttachHandle(this, 0);
    if (!frame.creating) Forget(&frame);
  }

  void Forget(const Frame* frame) {
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(),
                                 [frame](const auto& own) { return own.get() == frame; }),
                  frames_.end());
  }

  static Frame* FrameOf(HWND hwnd) {
    return reinterpret_cast<Frame*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }

  bool IsFrame(HWND hwnd) const {
    return hwnd != nullptr && std::any_of(frames_.begin(), frames_.end(),
                                          [hwnd](const auto& frame) { return frame->hwnd == hwnd; });
  }

  // Every frame of the window thread, from its creation to its WM_NCDESTROY.
  std::vector<std::unique_ptr<Frame>> frames_;
  Frame* adopting_ = nullptr;
  // The windows this program is destroying, innermost last.
  std::vector<HWND> destroying_;
  HHOOK filterHook_ = nullptr;
  // The first frame created; its destruction ends the message loop.
  HWND mainWindow_ = nullptr;
  bool mainWindowChosen_ = false;
};

}  // namespace

WindowSystem& Windows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace plat::win32
