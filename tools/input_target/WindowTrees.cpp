/*
 * Builds the target's windows and keeps a list of their roles and handles, from which come both
 * the log's window lines and the role given with a message. Top, Child and Bar each create a
 * window and then add its entry. The window procedure is a plain function, so it reaches the list
 * and the log through two file-wide pointers. The constructor sets these, so the object must exist
 * before the first window does and outlive the handling of messages.
 */
#include "WindowTrees.h"

#include <algorithm>
#include <cstdint>

#include "DemoWindow.h"
#include "TargetCommands.h"
#include "WindowBasics.h"

namespace {

LRESULT CALLBACK TargetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Both pointers follow the latest WindowTrees constructed, so the program should have one at a
// time.
WindowTrees* g_trees = nullptr;
EventLog* g_log = nullptr;

// Commands are sent, not posted, so they are recorded here rather than where
// the message loop records what it takes from the queue.
LRESULT CALLBACK TargetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // A window procedure is not given the MSG with its pointer position, so the position is
      // asked for here.
      POINT point = {};
      GetCursorPos(&point);
      g_log->Message(g_trees->RoleOf(window), message, wParam, lParam, point);
      return 0;
    }
    // A posted WM_HSCROLL was logged when the thread took it from the queue, so it is not logged
    // again here.
    case WM_HSCROLL:
      return 0;
    case kCatchUpWithPointer:
      // With no handles and a timeout of 0 this returns at once and removes no message from the
      // queue. It is called for its side effect, so the result is not used.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
      return 1;
    default:
      return HandleCommonMessage(window, message, wParam, lParam);
  }
}

// Takes edges, not a size: Rect(10, 210, 290, 227) is 280 wide and 17 high.
RECT Rect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

}  // namespace

WindowTrees::WindowTrees(HINSTANCE instance, EventLog& log) : instance_(instance), log_(log) {
  g_trees = this;
  g_log = &log;
}

void WindowTrees::RegisterWindowClass(const char* className) {
  // Compared by text, as registered_ holds strings. The seven tree hosts share QmxTreeHost, which
  // is thus registered once.
  if (std::find(registered_.begin(), registered_.end(), className) != registered_.end()) return;
  RegisterTargetClass(instance_, className, TargetWindowProc);
  registered_.push_back(className);
}

// The role pointer is stored, not its text, so it must stay valid as long as this object; the
// callers pass literals. A WS_POPUP window without a border has a client area that fills the given
// screen rectangle.
HWND WindowTrees::Top(const char* role, const char* className, RECT screen) {
  RegisterWindowClass(className);
  HWND window = CreateWindowExA(0, className, role, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                screen.left, screen.top, screen.right - screen.left,
                                screen.bottom - screen.top, nullptr, nullptr, instance_, nullptr);
  windows_.push_back({role, window});
  return window;
}

HWND WindowTrees::Child(const char* role, const char* className, HWND parent, RECT client,
                        DWORD style) {
  RegisterWindowClass(className);
  HWND window = CreateWindowExA(0, className, role, WS_CHILD | WS_VISIBLE | style, client.left,
                                client.top, client.right - client.left, client.bottom - client.top,
                                parent, nullptr, instance_, nullptr);
  windows_.push_back({role, window});
  return window;
}

// ScrollBar is a system class, so it needs no registration here. The position 50 in a range of 0
// to 100 leaves room to scroll either way.
HWND WindowTrees::Bar(const char* role, HWND parent, RECT client, DWORD barStyle) {
  HWND bar = CreateWindowExA(0, "ScrollBar", role, WS_CHILD | WS_VISIBLE | barStyle, client.left,
                             client.top, client.right - client.left, client.bottom - client.top,
                             parent, nullptr, instance_, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  SetScrollPos(bar, SB_CTL, 50, TRUE);
  windows_.push_back({role, bar});
  return bar;
}

// The hosts, the winamp window and the key window have rectangles that do not overlap, so none
// hides another from the pointer. A new tree needs a free place too.
void WindowTrees::CreateTiltTrees() {
  HWND host = Top("hscroll-host", "QmxTreeHost", Rect(340, 20, 640, 280));
  Child("hscroll", "QmxHScrollPane", host, Rect(10, 10, 290, 120), WS_HSCROLL);
  Child("plain", "QmxPlainPane", host, Rect(10, 140, 290, 250));

  host = Top("bar-host", "QmxTreeHost", Rect(660, 20, 960, 280));
  Child("wwg", "_WwG", host, Rect(10, 10, 290, 200));
  Bar("bar", host, Rect(10, 210, 290, 227), SBS_HORZ);

  host = Top("nobar-host", "QmxTreeHost", Rect(980, 20, 1260, 280));
  Bar("vbar", host, Rect(10, 10, 27, 250), SBS_VERT);
  Child("ogrid", "OGrid", host, Rect(40, 10, 270, 200));
  // Ends at x 140, short of the middle of "ogrid", which is (40 + 270) / 2 = 155.
  Bar("shortbar", host, Rect(40, 210, 140, 227), SBS_HORZ);

  host = Top("excel-host", "QmxTreeHost", Rect(20, 300, 420, 560));
  Child("excel7", "EXCEL7", host, Rect(10, 10, 390, 200));
  Bar("excel-bar", host, Rect(10, 210, 390, 227), SBS_HORZ);

  host = Top("mozilla-host", "QmxTreeHost", Rect(440, 300, 740, 560));
  Child("mozilla", "MozillaWindowClass", host, Rect(10, 10, 290, 250));

  host = Top("pane-host", "QmxTreeHost", Rect(20, 580, 320, 840));
  Child("pane", "paneClassDC", host, Rect(40, 10, 260, 200));
  HWND box = Child("pane-box", "QmxBarBox", host, Rect(0, 210, 300, 250));
  // The box starts at the host's left edge, so x counts the same in both: 40 - 15 = 25 on the left
  // and 285 - 260 = 25 on the right.
  Bar("pane-bar", box, Rect(15, 10, 285, 27), SBS_HORZ);

  host = Top("far-pane-host", "QmxTreeHost", Rect(340, 580, 640, 840));
  Child("far-pane", "VISIOG", host, Rect(40, 10, 260, 200));
  box = Child("far-pane-box", "QmxBarBox", host, Rect(0, 210, 300, 250));
  Bar("far-pane-bar", box, Rect(14, 10, 285, 27), SBS_HORZ);
}

void WindowTrees::CreateWinampWindow() { Top("winamp", "Winamp v1.x", Rect(760, 300, 1060, 500)); }

HWND WindowTrees::CreateKeyWindow() {
  HWND window = Top("keys", "QmxInputTarget", Rect(20, 20, 320, 280));
  // SetFocus works only among this thread's windows, so the program is brought to the foreground
  // first.
  SetForegroundWindow(window);
  SetFocus(window);
  return window;
}

HWND WindowTrees::AddDemoWindow() {
  HWND window = CreateDemoWindow(instance_);
  windows_.push_back({"keys", window});
  return window;
}

void WindowTrees::LogWindows() const {
  for (const Entry& entry : windows_) {
    RECT r = {};
    // Screen coordinates, for children too: "pane", at (40, 10) in a host at (20, 580), is logged
    // as starting at 60 590.
    GetWindowRect(entry.handle, &r);
    log_.Line(std::string("window ") + entry.role + " " +
              Hex(reinterpret_cast<uintptr_t>(entry.handle)) + " " + std::to_string(r.left) + " " +
              std::to_string(r.top) + " " + std::to_string(r.right) + " " +
              std::to_string(r.bottom));
  }
}

// A window gets its entry only after its creation has returned, so a lookup made during
// CreateWindowExA gives "other".
const char* WindowTrees::RoleOf(HWND window) const {
  for (const Entry& entry : windows_) {
    if (entry.handle == window) return entry.role;
  }
  return "other";
}
