// A window tree made of plain data, answering WindowAccess the way Windows
// would, and recording every call that acts on other programs or the pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowAccess.h"

namespace plat {

class FakeWindowTree : public WindowAccess {
 public:
  enum class CallKind { Post, Send, SetCursor, SetForeground, AttachInput, Run };

  // One recorded call; only the fields of its kind are set.
  struct Call {
    CallKind kind = CallKind::Post;
    WindowHandle window = 0;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    Point point;
    std::uint32_t fromThread = 0;
    std::uint32_t toThread = 0;
    bool on = false;
    std::string commandLine;

    static Call Posted(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    static Call Sent(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    static Call CursorSet(std::int32_t x, std::int32_t y);
    static Call ForegroundSet(WindowHandle window);
    static Call InputAttached(std::uint32_t fromThread, std::uint32_t toThread, bool on);
    static Call Ran(const std::string& commandLine);

    bool operator==(const Call& other) const;
  };

  FakeWindowTree();

  // Back to a tree holding only the desktop window, with no calls recorded,
  // the pointer at (0, 0) and every fault switched off.
  void Reset();

  // Adds a window at the bottom of its parent's z-order; parent 0 makes a
  // top-level window (a child of the desktop whose Parent is none).
  WindowHandle AddWindow(WindowHandle parent, const std::string& className,
                         const std::string& title, std::uint32_t style, Rect rect);

  void PlaceCursor(Point point) { cursor_ = point; }
  void SetButtonsSwapped(bool swapped) { buttonsSwapped_ = swapped; }
  // Makes WindowAt answer this window for every point; without it WindowAt
  // picks the deepest window whose rectangle holds the point.
  void SetWindowAt(WindowHandle window) { windowAt_ = window; }
  void SetThreadOf(WindowHandle window, std::uint32_t thread) { threads_[window] = thread; }
  void SetForegroundWindow(WindowHandle window) { foreground_ = window; }
  // %NAME% in ExpandEnvironment becomes value; unknown names stay as written.
  void SetEnvironment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }

  // Faults: CursorPos fails; ClassName of this window fails; Send to this
  // window times out.
  void FailCursorPos() { cursorPosFails_ = true; }
  void FailClassName(WindowHandle window) { failingClassNames_.insert(window); }
  void MakeUnresponsive(WindowHandle window) { unresponsive_.insert(window); }

  const std::vector<Call>& Calls() const { return calls_; }
  Point Cursor() const { return cursor_; }

  // WindowAccess
  bool CursorPos(Point& point) override;
  void SetCursor(std::int32_t x, std::int32_t y) override;
  bool ButtonsSwapped() override { return buttonsSwapped_; }
  WindowHandle WindowAt(Point screen) override;
  WindowHandle DesktopWindow() override { return kDesktop; }
  std::size_t ClassName(WindowHandle window, char* buffer, std::size_t size) override;
  WindowHandle Parent(WindowHandle window) override;
  WindowHandle ChildAt(WindowHandle window, Point screen) override;
  WindowHandle FirstChild(WindowHandle window) override;
  WindowHandle NextSibling(WindowHandle window) override;
  WindowHandle PrevSibling(WindowHandle window) override;
  std::uint32_t Style(WindowHandle window) override;
  bool WindowRect(WindowHandle window, Rect& rect) override;
  void EnumDescendants(WindowHandle window,
                       const std::function<bool(WindowHandle)>& visitor) override;
  bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
  WindowHandle FindTopWindow(const char* className, const char* title) override;
  LResult Send(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
  WindowHandle ForegroundWindow() override { return foreground_; }
  std::uint32_t ThreadOf(WindowHandle window) override;
  bool AttachInput(std::uint32_t fromThread, std::uint32_t toThread, bool on) override;
  bool SetForeground(WindowHandle window) override;
  std::size_t ExpandEnvironment(const char* text, char* out, std::size_t size) override;
  bool Run(const char* commandLine) override;

 private:
  static constexpr WindowHandle kDesktop = 1;

  struct Window {
    WindowHandle parent = 0;  // kDesktop for a top-level window
    std::string className;
    std::string title;
    std::uint32_t style = 0;
    Rect rect;
    std::vector<WindowHandle> children;  // top of the z-order first
  };

  const Window* Find(WindowHandle window) const;
  // The sibling `step` places down (+1) or up (-1) the z-order, or none.
  WindowHandle Sibling(WindowHandle window, int step) const;
  WindowHandle DeepestAt(WindowHandle window, Point screen) const;
  bool VisitDescendants(WindowHandle window, const std::function<bool(WindowHandle)>& visitor);

  std::map<WindowHandle, Window> windows_;
  WindowHandle nextHandle_ = kDesktop;
  Point cursor_;
  bool buttonsSwapped_ = false;
  WindowHandle windowAt_ = 0;
  WindowHandle foreground_ = 0;
  std::map<WindowHandle, std::uint32_t> threads_;
  std::map<std::string, std::string> environment_;
  bool cursorPosFails_ = false;
  std::set<WindowHandle> failingClassNames_;
  std::set<WindowHandle> unresponsive_;
  std::vector<Call> calls_;
};

// Lets test failures show recorded calls readably.
std::ostream& operator<<(std::ostream& out, const FakeWindowTree::Call& call);

}  // namespace plat
