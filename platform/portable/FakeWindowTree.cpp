/*
 * Windows live in a map from handle to plain record, and each record lists its children from the
 * top of the z-order down, so look-ups by position, sibling and descendant are walks over those
 * lists. Queries go through Find and answer 0, false or empty text for an unknown handle. Acting
 * calls first append a Call to a shared list and then work out their result, so failed attempts
 * are recorded too. Reset puts in the desktop record that the walks start from, which is why the
 * constructor runs it. Windows leave the map only through Reset, so a stored parent or child
 * handle can be followed without a check.
 */
#include "platform/portable/FakeWindowTree.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not. With left 0
// and right 100, x = 99 is inside and x = 100 is not, so two windows that share an edge never both
// hold a point on it. A rectangle of zero width or height holds no point.
bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// Copies text into a buffer of size bytes, cut short if need be, always
// terminated; returns the characters stored.
std::size_t CopyTerminated(const std::string& text, char* buffer, std::size_t size) {
  // This check must come first: with size 0 the size - 1 below would wrap to a huge number.
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the terminator: "Button" into 4 bytes stores "But" and returns 3.
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

const char* KindName(FakeWindowTree::CallKind kind) {
  switch (kind) {
    case FakeWindowTree::CallKind::Post:
      return "Post";
    case FakeWindowTree::CallKind::Send:
      return "Send";
    case FakeWindowTree::CallKind::SetCursor:
      return "SetCursor";
    case FakeWindowTree::CallKind::SetForeground:
      return "SetForeground";
    case FakeWindowTree::CallKind::AttachInput:
      return "AttachInput";
    case FakeWindowTree::CallKind::Run:
      return "Run";
  }
  // Reached only by a value outside the enumeration; every named kind returns above.
  return "?";
}

}  // namespace

// Each of these makers leaves the fields its kind does not use at their defaults. Equality
// compares all fields, so an expected call built here matches a recorded one only because both
// went through the same maker.
FakeWindowTree::Call FakeWindowTree::Call::Posted(WindowHandle window, std::uint32_t message,
                                                  WParam wParam, LParam lParam) {
  Call call;
  call.kind = CallKind::Post;
  call.window = window;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  return call;
}

FakeWindowTree::Call FakeWindowTree::Call::Sent(WindowHandle window, std::uint32_t message,
                                                WParam wParam, LParam lParam) {
  Call call = Posted(window, message, wParam, lParam);
  call.kind = CallKind::Send;
  return call;
}

FakeWindowTree::Call FakeWindowTree::Call::CursorSet(std::int32_t x, std::int32_t y) {
  Call call;
  call.kind = CallKind::SetCursor;
  call.point = Point{x, y};
  return call;
}

FakeWindowTree::Call FakeWindowTree::Call::ForegroundSet(WindowHandle window) {
  Call call;
  call.kind = CallKind::SetForeground;
  call.window = window;
  return call;
}

FakeWindowTree::Call FakeWindowTree::Call::InputAttached(std::uint32_t fromThread,
                                                         std::uint32_t toThread, bool on) {
  Call call;
  call.kind = CallKind::AttachInput;
  call.fromThread = fromThread;
  call.toThread = toThread;
  call.on = on;
  return call;
}

FakeWindowTree::Call FakeWindowTree::Call::Ran(const std::string& commandLine) {
  Call call;
  call.kind = CallKind::Run;
  call.commandLine = commandLine;
  return call;
}

// Compares the unused fields as well, which is harmless as long as they hold their defaults. Point
// is compared member by member.
bool FakeWindowTree::Call::operator==(const Call& other) const {
  return kind == other.kind && window == other.window && message == other.message &&
         wParam == other.wParam && lParam == other.lParam && point.x == other.point.x &&
         point.y == other.point.y && fromThread == other.fromThread && toThread == other.toThread &&
         on == other.on && commandLine == other.commandLine;
}

std::ostream& operator<<(std::ostream& out, const FakeWindowTree::Call& call) {
  out << KindName(call.kind) << "(";
  switch (call.kind) {
    case FakeWindowTree::CallKind::Post:
    case FakeWindowTree::CallKind::Send:
      // The handle is printed in decimal, the message and its parameters in hexadecimal. A
      // negative lParam shows as its unsigned bit pattern. The closing std::dec matters because
      // std::hex sticks to the stream and would change later numbers, including the handle of the
      // next call printed.
      out << call.window << ", 0x" << std::hex << call.message << ", 0x" << call.wParam << ", 0x"
          << static_cast<std::uintptr_t>(call.lParam) << std::dec;
      break;
    case FakeWindowTree::CallKind::SetCursor:
      out << call.point.x << ", " << call.point.y;
      break;
    case FakeWindowTree::CallKind::SetForeground:
      out << call.window;
      break;
    case FakeWindowTree::CallKind::AttachInput:
      out << call.fromThread << ", " << call.toThread << ", " << (call.on ? "on" : "off");
      break;
    case FakeWindowTree::CallKind::Run:
      out << '"' << call.commandLine << '"';
      break;
  }
  return out << ")";
}

FakeWindowTree::FakeWindowTree() { Reset(); }

// Handles start again as well: the desktop is 1 and the first window added gets 2. Runs that add
// the same windows in the same order therefore see the same handles, but a handle kept from before
// a Reset may name a different window afterwards.
void FakeWindowTree::Reset() {
  windows_.clear();
  Window desktop;
  desktop.className = "#32769";
  desktop.rect = Rect{0, 0, 1920, 1080};
  // Sibling walks, hit tests and top-level searches dereference this record without checking, so
  // it has to exist before any of them runs.
  windows_[kDesktop] = desktop;
  nextHandle_ = kDesktop + 1;
  cursor_ = Point{};
  buttonsSwapped_ = false;
  windowAt_ = 0;
  foreground_ = 0;
  cursorPosFails_ = false;
  threads_.clear();
  environment_.clear();
  failingClassNames_.clear();
  unresponsive_.clear();
  calls_.clear();
}

// Returns 0 for an unknown parent and uses up no handle in that case. The parent must be added
// before its children, and this check is what lets the other methods follow parent links
// unchecked.
WindowHandle FakeWindowTree::AddWindow(WindowHandle parent, const std::string& className,
                                       const std::string& title, std::uint32_t style, Rect rect) {
  const WindowHandle owner = parent == 0 ? kDesktop : parent;
  auto found = windows_.find(owner);
  if (found == windows_.end()) return 0;
  const WindowHandle handle = nextHandle_++;
  // Appending puts the new window below its existing siblings. The reference to the parent stays
  // good when the new record is inserted below, since a map does not move its elements.
  found->second.children.push_back(handle);
  Window window;
  window.parent = owner;
  window.className = className;
  window.title = title;
  window.style = style;
  window.rect = rect;
  windows_[handle] = window;
  return handle;
}

// The pointer stays valid while windows are added and dies with Reset.
const FakeWindowTree::Window* FakeWindowTree::Find(WindowHandle window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

// With siblings 2, 3, 4, a step of +1 from 3 gives 4, and a step of -1 from 2 gives index -1 and
// so 0. The desktop is turned away first because its parent is 0, which has no record to read
// siblings from.
WindowHandle FakeWindowTree::Sibling(WindowHandle window, int step) const {
  const Window* self = Find(window);
  if (self == nullptr || window == kDesktop) return 0;
  const std::vector<WindowHandle>& siblings = Find(self->parent)->children;
  const auto at = std::find(siblings.begin(), siblings.end(), window) - siblings.begin();
  const auto next = at + step;
  if (next < 0 || next >= static_cast<std::ptrdiff_t>(siblings.size())) return 0;
  return siblings[static_cast<std::size_t>(next)];
}

// The window must exist; its own rectangle is not tested, so a point outside every top-level
// window yields the desktop. At each level the topmost child holding the point wins and the search
// does not come back to try a lower sibling. A child that sticks out of its parent is found only
// at points the parent holds too. Style plays no part.
WindowHandle FakeWindowTree::DeepestAt(WindowHandle window, Point screen) const {
  for (WindowHandle child : Find(window)->children) {
    if (Contains(Find(child)->rect, screen)) return DeepestAt(child, screen);
  }
  return window;
}

bool FakeWindowTree::CursorPos(Point& point) {
  // On failure the caller's point is left as it was.
  if (cursorPosFails_) return false;
  point = cursor_;
  return true;
}

// Recorded as an action, unlike PlaceCursor, which moves the pointer without leaving a trace in
// the calls.
void FakeWindowTree::SetCursor(std::int32_t x, std::int32_t y) {
  calls_.push_back(Call::CursorSet(x, y));
  cursor_ = Point{x, y};
}

WindowHandle FakeWindowTree::WindowAt(Point screen) {
  // A handle of 0 means no override is set. The override is returned as given, without checking
  // that it is in the tree.
  if (windowAt_ != 0) return windowAt_;
  return DeepestAt(kDesktop, screen);
}

std::size_t FakeWindowTree::ClassName(WindowHandle window, char* buffer, std::size_t size) {
  const Window* self = Find(window);
  // An unknown window and a switched-on fault look the same to the caller: result 0 and, if there
  // is room, an empty terminated string.
  if (self == nullptr || failingClassNames_.count(window) != 0) {
    return CopyTerminated(std::string(), buffer, size);
  }
  return CopyTerminated(self->className, buffer, size);
}

WindowHandle FakeWindowTree::Parent(WindowHandle window) {
  const Window* self = Find(window);
  // Top-level windows store the desktop as parent internally but report none, so a caller climbing
  // with Parent stops at the top-level window.
  if (self == nullptr || self->parent == kDesktop) return 0;
  return self->parent;
}

// Looks one level down only, where WindowAt goes to the deepest window. The three outcomes are 0
// when the point is outside the window, the topmost child that holds it, or the window itself when
// no child does.
WindowHandle FakeWindowTree::ChildAt(WindowHandle window, Point screen) {
  const Window* self = Find(window);
  if (self == nullptr || !Contains(self->rect, screen)) return 0;
  for (WindowHandle child : self->children) {
    if (Contains(Find(child)->rect, screen)) return child;
  }
  return window;
}

WindowHandle FakeWindowTree::FirstChild(WindowHandle window) {
  const Window* self = Find(window);
  if (self == nullptr || self->children.empty()) return 0;
  return self->children.front();
}

WindowHandle FakeWindowTree::NextSibling(WindowHandle window) { return Sibling(window, +1); }

WindowHandle FakeWindowTree::PrevSibling(WindowHandle window) { return Sibling(window, -1); }

std::uint32_t FakeWindowTree::Style(WindowHandle window) {
  const Window* self = Find(window);
  return self == nullptr ? 0 : self->style;
}

bool FakeWindowTree::WindowRect(WindowHandle window, Rect& rect) {
  const Window* self = Find(window);
  if (self == nullptr) return false;
  rect = self->rect;
  return true;
}

// Visits a window before its own children. A false from the visitor is passed up through every
// level, so it ends the whole walk and not just the current branch.
bool FakeWindowTree::VisitDescendants(WindowHandle window,
                                      const std::function<bool(WindowHandle)>& visitor) {
  // This is a copy because the visitor may add windows, which could reallocate the list being
  // walked. A sibling added during the walk is not visited, but a window added under the child
  // just visited is, since that child's list is copied afterwards.
  const std::vector<WindowHandle> children = Find(window)->children;
  for (WindowHandle child : children) {
    if (!visitor(child) || !VisitDescendants(child, visitor)) return false;
  }
  return true;
}

void FakeWindowTree::EnumDescendants(WindowHandle window,
                                     const std::function<bool(WindowHandle)>& visitor) {
  // The starting window is not passed to the visitor, and an unknown one leads to no calls at all.
  if (Find(window) != nullptr) VisitDescendants(window, visitor);
}

bool FakeWindowTree::Post(WindowHandle window, std::uint32_t message, WParam wParam,
                          LParam lParam) {
  calls_.push_back(Call::Posted(window, message, wParam, lParam));
  return Find(window) != nullptr;
}

// A null name matches anything, so two nulls give the topmost top-level window. Given names must
// match exactly. Only direct children of the desktop are searched, in z-order.
WindowHandle FakeWindowTree::FindTopWindow(const char* className, const char* title) {
  for (WindowHandle handle : Find(kDesktop)->children) {
    const Window* window = Find(handle);
    if (className != nullptr && window->className != className) continue;
    if (title != nullptr && window->title != title) continue;
    return handle;
  }
  return 0;
}

LResult FakeWindowTree::Send(WindowHandle window, std::uint32_t message, WParam wParam,
                             LParam lParam) {
  calls_.push_back(Call::Sent(window, message, wParam, lParam));
  // The 1 only means that the window exists and answers; it does not depend on the message.
  return Find(window) != nullptr && unresponsive_.count(window) == 0 ? 1 : 0;
}

std::uint32_t FakeWindowTree::ThreadOf(WindowHandle window) {
  // Thread ids are kept apart from the tree, so a window has none, reported as 0, until
  // SetThreadOf gives it one.
  auto found = threads_.find(window);
  return found == threads_.end() ? 0 : found->second;
}

bool FakeWindowTree::AttachInput(std::uint32_t fromThread, std::uint32_t toThread, bool on) {
  calls_.push_back(Call::InputAttached(fromThread, toThread, on));
  return true;
}

bool FakeWindowTree::SetForeground(WindowHandle window) {
  calls_.push_back(Call::ForegroundSet(window));
  // A refused request is already recorded but leaves the foreground window unchanged.
  if (Find(window) == nullptr) return false;
  foreground_ = window;
  return true;
}

// Works from left to right, taking one %NAME% pair at a time off the front of the rest. With TEMP
// set to C:\T, "%TEMP%\a" becomes "C:\T\a". Inserted values are not expanded again. The result is
// the number of characters stored, so it is smaller than the full text when the buffer is too
// short.
std::size_t FakeWindowTree::ExpandEnvironment(const char* text, char* out, std::size_t size) {
  std::string expanded;
  std::string rest = text == nullptr ? std::string() : std::string(text);
  while (!rest.empty()) {
    const std::size_t open = rest.find('%');
    // Without an opening sign there is nothing to search for, and npos + 1 would wrap round to 0.
    const std::size_t close = open == std::string::npos ? open : rest.find('%', open + 1);
    // A single sign without a partner is ordinary text: "50% off" comes out unchanged.
    if (close == std::string::npos) {
      expanded += rest;
      break;
    }
    auto value = environment_.find(rest.substr(open + 1, close - open - 1));
    expanded += rest.substr(0, open);
    // An unknown name is copied with both its signs, and both are then removed from the rest, so
    // its closing sign cannot open another name.
    expanded += value != environment_.end() ? value->second : rest.substr(open, close - open + 1);
    rest.erase(0, close + 1);
  }
  return CopyTerminated(expanded, out, size);
}

bool FakeWindowTree::Run(const char* commandLine) {
  // A null command line is recorded as an empty one. Nothing is started.
  calls_.push_back(Call::Ran(commandLine == nullptr ? "" : commandLine));
  return true;
}

}  // namespace plat
