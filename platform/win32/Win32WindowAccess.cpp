// Other programs' windows and the pointer: look-ups, bounded sends, posts,
// foreground handling and starting command lines.
#include <climits>
#include <cstring>
#include <functional>

#include "platform/WindowAccess.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

// A window that does not answer within this time gets no longer wait.
constexpr UINT kSendTimeoutMs = 1000;

HWND Hwnd(WindowHandle window) { return Native<HWND>(window); }

// The system takes buffer lengths as int; a plain cast of a larger size could turn negative.
int BufferLength(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

using Visitor = std::function<bool(WindowHandle)>;

// Returning FALSE ends the enumeration, so a visitor stops the walk by returning false.
BOOL CALLBACK VisitChild(HWND child, LPARAM context) {
  const Visitor& visitor = *reinterpret_cast<const Visitor*>(context);
  return visitor(Opaque(child)) ? TRUE : FALSE;
}

class Win32WindowAccess final : public WindowAccess {
 public:
  bool CursorPos(Point& point) override {
    POINT position{};
    if (!::GetCursorPos(&position)) return false;
    point.x = position.x;
    point.y = position.y;
    return true;
  }

  void SetCursor(std::int32_t x, std::int32_t y) override { ::SetCursorPos(x, y); }

  bool ButtonsSwapped() override { return ::GetSystemMetrics(SM_SWAPBUTTON) != 0; }

  WindowHandle WindowAt(Point screen) override {
    return Opaque(::WindowFromPoint(POINT{screen.x, screen.y}));
  }

  WindowHandle DesktopWindow() override { return Opaque(::GetDesktopWindow()); }

  // A name too long for the buffer is cut, not refused: with size 4, "Button" gives "But" and 3.
  // On failure the buffer holds an empty string, except at size 0, where nothing may be written.
  std::size_t ClassName(WindowHandle window, char* buffer, std::size_t size) override {
    if (size == 0) return 0;
    int length = ::GetClassNameA(Hwnd(window), buffer, BufferLength(size));
    if (length <= 0) {
      buffer[0] = '\0';
      return 0;
    }
    return static_cast<std::size_t>(length);
  }

  // For a top-level pop-up window GetParent gives the owner, not a parent, so a walk upwards can
  // cross into another window's tree.
  WindowHandle Parent(WindowHandle window) override { return Opaque(::GetParent(Hwnd(window))); }

  WindowHandle ChildAt(WindowHandle window, Point screen) override {
    // ChildWindowFromPoint wants client coordinates: with the client area's origin at screen (100,
    // 50), the screen point (130, 70) becomes (30, 20). It looks at direct children only and
    // returns the window itself when the point is on none of them.
    POINT point{screen.x, screen.y};
    ::ScreenToClient(Hwnd(window), &point);
    return Opaque(::ChildWindowFromPoint(Hwnd(window), point));
  }

  WindowHandle FirstChild(WindowHandle window) override {
    return Opaque(::GetWindow(Hwnd(window), GW_CHILD));
  }

  // Siblings follow the Z order, topmost first, which can change between two calls; a walk by
  // FirstChild and NextSibling may then miss or repeat windows, where EnumDescendants does not
  // depend on that order.
  WindowHandle NextSibling(WindowHandle window) override {
    return Opaque(::GetWindow(Hwnd(window), GW_HWNDNEXT));
  }

  WindowHandle PrevSibling(WindowHandle window) override {
    return Opaque(::GetWindow(Hwnd(window), GW_HWNDPREV));
  }

  std::uint32_t Style(WindowHandle window) override {
    return static_cast<std::uint32_t>(::GetWindowLongA(Hwnd(window), GWL_STYLE));
  }

  // Screen coordinates, with right and bottom just outside the window: left 10 and right 110 make
  // it 100 wide.
  bool WindowRect(WindowHandle window, Rect& rect) override {
    RECT bounds{};
    if (!::GetWindowRect(Hwnd(window), &bounds)) return false;
    rect.left = bounds.left;
    rect.top = bounds.top;
    rect.right = bounds.right;
    rect.bottom = bounds.bottom;
    return true;
  }

  // EnumChildWindows visits children at every depth and returns only when the walk is over, so
  // passing the visitor's address is enough; nothing keeps it afterwards.
  void EnumDescendants(WindowHandle window, const Visitor& visitor) override {
    ::EnumChildWindows(Hwnd(window), &VisitChild, reinterpret_cast<LPARAM>(&visitor));
  }

  // True means only that the message was queued; Send is the one that waits for an answer.
  bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
    return ::PostMessageA(Hwnd(window), message, wParam, lParam) != FALSE;
  }

  // A null class name or title matches any.
  WindowHandle FindTopWindow(const char* className, const char* title) override {
    return Opaque(::FindWindowA(className, title));
  }

  LResult Send(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG gives up at once on a window the system already regards as hung, without
    // using up the time. A failed or timed-out send returns 0, which the caller cannot tell from a
    // real answer of 0.
    if (!::SendMessageTimeoutA(Hwnd(window), message, wParam, lParam, SMTO_ABORTIFHUNG,
                               kSendTimeoutMs, &result)) {
      return 0;
    }
    return static_cast<LResult>(result);
  }

  WindowHandle ForegroundWindow() override { return Opaque(::GetForegroundWindow()); }

  std::uint32_t ThreadOf(WindowHandle window) override {
    return ::GetWindowThreadProcessId(Hwnd(window), nullptr);
  }

  // Attached threads share their input state, such as focus and key state, so each attachment
  // needs a matching call with on set to false.
  bool AttachInput(std::uint32_t fromThread, std::uint32_t toThread, bool on) override {
    return ::AttachThreadInput(fromThread, toThread, on ? TRUE : FALSE) != FALSE;
  }

  // The system may refuse a process that has no right to the foreground, so the result matters.
  bool SetForeground(WindowHandle window) override {
    return ::SetForegroundWindow(Hwnd(window)) != FALSE;
  }

  std::size_t ExpandEnvironment(const char* text, char* out, std::size_t size) override {
    if (size == 0) return 0;
    // needed counts the terminator. A text that does not fit is not cut: the
    // caller gets nothing rather than a shortened path.
    DWORD needed = ::ExpandEnvironmentStringsA(text, out, static_cast<DWORD>(BufferLength(size)));
    // Here size itself stands for failure, since a text that fits is always shorter. With size 8,
    // "C:\Temp" needs 8 and gives 7; "C:\Temp1" needs 9, so the buffer is emptied and 0 returned.
    std::size_t length = needed == 0 || needed > size ? size : ::strnlen(out, size);
    if (length == size) {
      out[0] = '\0';
      return 0;
    }
    return length;
  }

  // True says that the program was started, not that it has finished or succeeded.
  bool Run(const char* commandLine) override {
    // WinExec reports success with a value above 31.
    return ::WinExec(commandLine, SW_SHOWNORMAL) > 31;
  }
};

}  // namespace

WindowAccess& OtherWindows() {
  static Win32WindowAccess windowAccess;
  return windowAccess;
}

}  // namespace plat::win32
