/*
 * Scrolls sideways what lies under the pointer in answer to one tilt event. TiltScroll picks the
 * scrolling method from the class of the window under the pointer, then searches that window, its
 * children, its siblings and, for two classes, its parent's descendants for something that scrolls
 * horizontally. Only when the search finds a target is the method carried out, once per step of
 * the tilt speed. The search carries its pointer position and reference rectangle in a TiltSearch
 * that lives for one event, so nothing is remembered between events.
 */
#include "input/TiltScroll.h"

#include <cstring>
#include <limits>
#include <string>

#include "input/KeyStrokeMessages.h"

namespace {

using plat::LParam;
using plat::Point;
using plat::Rect;
using plat::WindowHandle;
using plat::WParam;

using namespace keystroke;

constexpr std::uint32_t kWmHScroll = 0x0114;
// Line codes of a horizontal scroll message: each one moves the content by a single line, so the
// tilt speed is reached by repeating it.
constexpr WParam kSbLineLeft = 0;
constexpr WParam kSbLineRight = 1;

constexpr std::uint32_t kWsHScroll = 0x00100000;
// Scroll bar control styles: a vertical bar, and the size box that sits in a window's corner. A
// horizontal bar has neither bit.
constexpr std::uint32_t kSbsVert = 0x1;
constexpr std::uint32_t kSbsSizeBox = 0x8;

// Absolute button events without MOUSEEVENTF_MOVE: the click lands where the
// pointer was put.
constexpr std::uint32_t kMouseLeftDown = 0x8002;
// 0x8000 marks the coordinates as absolute; the low bits name the change: 0x2 and 0x4 for left
// down and up, 0x8 and 0x10 for right down and up.
constexpr std::uint32_t kMouseLeftUp = 0x8004;
constexpr std::uint32_t kMouseRightDown = 0x8008;
constexpr std::uint32_t kMouseRightUp = 0x8010;

// How far inside the bar's end and top edge the click falls, so that it hits the arrow and not the
// border.
constexpr std::int32_t kArrowInset = 5;
// 64 bits wide, so that adding it to or taking it from a coordinate near the 32-bit limits cannot
// overflow.
constexpr std::int64_t kPaneMargin = 25;
constexpr std::size_t kClassNameSize = 260;

// The methods differ in whom they address: ScrollWindowMessage posts to the window under the
// pointer, ScrollBarMessage to the target's parent, ArrowKeys to the target, and ArrowClick clicks
// on the target's rectangle.
enum class Method { ScrollWindowMessage, ScrollBarMessage, ArrowKeys, ArrowClick };

// What one tilt event's search carries along.
struct TiltSearch {
  plat::WindowAccess& windows;
  Point pointer;   // read at the start of the event
  Rect reference;  // the pane's rectangle, for the pane search
};

std::string ClassNameOf(plat::WindowAccess& windows, WindowHandle window) {
  char buffer[kClassNameSize] = {};
  windows.ClassName(window, buffer, sizeof buffer);
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

bool IsScrollBarClass(const std::string& className) {
  return className == "ScrollBar" || className == "NUIScrollbar";
}

// Ordinary programs use SysListView32 as well, so the class alone proves nothing; an ancestor of
// class "Progman" is what marks the list as the desktop's.
bool IsDesktopIconList(plat::WindowAccess& windows, WindowHandle window,
                       const std::string& className) {
  if (className != "SysListView32") return false;
  for (WindowHandle up = windows.Parent(window); up != 0; up = windows.Parent(up)) {
    if (ClassNameOf(windows, up) == "Progman") return true;
  }
  return false;
}

// Windows that draw their own content and scroll through a scroll bar control.
constexpr const char* kScrollBarMessageClasses[] = {"_WwG",
                                                    "AVL_AVView",
                                                    "paneClassDC",
                                                    "VISIOG",
                                                    "PSViewC",
                                                    "EditControl",
                                                    "FrontPageEditorDocumentView",
                                                    "OGrid",
                                                    "OFormSub",
                                                    "OPrtPrevPage"};

// Names are compared exactly, case included; any class not listed gets the plain scroll message.
Method MethodFor(const std::string& className) {
  if (className == "EXCEL7") return Method::ArrowClick;
  if (className == "MozillaWindowClass") return Method::ArrowKeys;
  for (const char* name : kScrollBarMessageClasses) {
    if (className == name) return Method::ScrollBarMessage;
  }
  return Method::ScrollWindowMessage;
}

// Accepts a window in one of three ways: a browser page by class alone, a scroll bar control by
// shape and position, and anything else by its own WS_HSCROLL style.
bool IsHorizontalScroller(TiltSearch& search, WindowHandle window) {
  const std::string className = ClassNameOf(search.windows, window);
  if (className == "Internet Explorer_Server") return true;
  if (IsScrollBarClass(className)) {
    Rect rect;
    search.windows.WindowRect(window, rect);
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    // A bar from x 0 to 400 and 17 high is wider than high and passes with the pointer at x 399,
    // but not at 400: a bar that ends left of the pointer belongs to another part of the window.
    return width > height && search.pointer.x < rect.right;
  }
  return (search.windows.Style(window) & kWsHScroll) != 0;
}

// Declared ahead because the child search and the sibling search call each other.
WindowHandle SearchSiblings(TiltSearch& search, WindowHandle window);

WindowHandle SearchChildren(TiltSearch& search, WindowHandle window) {
  const WindowHandle first = search.windows.FirstChild(window);
  if (first == 0) return 0;
  // The first child is tested here because the sibling search starts next to it and would miss it.
  // It may be any kind of scroller, whereas siblings must be scroll bars.
  if (IsHorizontalScroller(search, first)) return first;
  return SearchSiblings(search, first);
}

// The first test on a sibling: an "AVL_AVScrollBar" wrapper whose first child
// is a horizontal scroll bar. className becomes the class name read last,
// which the sibling's later tests compare.
WindowHandle WrappedScrollBar(TiltSearch& search, WindowHandle sibling, std::string& className) {
  className = ClassNameOf(search.windows, sibling);
  if (className != "AVL_AVScrollBar") return 0;
  const WindowHandle child = search.windows.FirstChild(sibling);
  if (child == 0) return 0;
  className = ClassNameOf(search.windows, child);
  if (className != "ScrollBar") return 0;
  // Rejects vertical bars and size boxes, which share the "ScrollBar" class with horizontal ones.
  if ((search.windows.Style(child) & (kSbsVert | kSbsSizeBox)) != 0) return 0;
  return child;
}

WindowHandle SearchForward(TiltSearch& search, WindowHandle window) {
  for (WindowHandle sibling = search.windows.NextSibling(window); sibling != 0;
       sibling = search.windows.NextSibling(sibling)) {
    std::string className;
    if (WindowHandle wrapped = WrappedScrollBar(search, sibling, className)) return wrapped;
    // The class is asked first, so a sibling that merely has the WS_HSCROLL style is not taken for
    // a scroll bar.
    if (IsScrollBarClass(className) && IsHorizontalScroller(search, sibling)) return sibling;
  }
  return 0;
}

WindowHandle SearchBackward(TiltSearch& search, WindowHandle window) {
  for (WindowHandle sibling = search.windows.PrevSibling(window); sibling != 0;
       sibling = search.windows.PrevSibling(sibling)) {
    std::string className;
    if (WindowHandle wrapped = WrappedScrollBar(search, sibling, className)) return wrapped;
    if (className == "ScrollBar" && IsHorizontalScroller(search, sibling)) return sibling;
    // These two container classes are searched inside as well. Each such step goes one level down
    // the window tree.
    if (className == "AfxWnd70" || className == "AfxWnd42") {
      if (WindowHandle inside = SearchChildren(search, sibling)) return inside;
    }
  }
  return 0;
}

WindowHandle SearchSiblings(TiltSearch& search, WindowHandle window) {
  // Later siblings win over earlier ones: the backward pass runs only when the forward pass finds
  // nothing.
  if (WindowHandle found = SearchForward(search, window)) return found;
  return SearchBackward(search, window);
}

// For a pane from x 100 to 500, a bar from 80 to 520 fits within 75 to 525, while one starting at
// 70 does not. Only the sides are compared, not the height at which the bar lies.
bool WithinPaneMargins(const Rect& rect, const Rect& reference) {
  return rect.left >= reference.left - kPaneMargin && rect.right <= reference.right + kPaneMargin;
}

// A pane draws its own content; its scroll bar is one of the parent's
// descendants that lines up with the pane.
WindowHandle SearchPaneScrollBar(TiltSearch& search, WindowHandle pane) {
  const WindowHandle parent = search.windows.Parent(pane);
  // Also fills search.reference, which the callback below compares with, so it has to succeed
  // before the enumeration starts.
  if (parent == 0 || !search.windows.WindowRect(pane, search.reference)) return 0;
  WindowHandle found = 0;
  search.windows.EnumDescendants(parent, [&](WindowHandle window) {
    Rect rect;
    // Returning true moves on to the next descendant and false ends the enumeration, so the first
    // bar that passes all four tests is used.
    if (!IsScrollBarClass(ClassNameOf(search.windows, window)) ||
        !IsHorizontalScroller(search, window) || !search.windows.WindowRect(window, rect) ||
        !WithinPaneMargins(rect, search.reference)) {
      return true;
    }
    found = window;
    return false;
  });
  return found;
}

WindowHandle FindHorizontalScroller(TiltSearch& search, WindowHandle window) {
  plat::WindowAccess& windows = search.windows;
  // A zero window means that the pointer is over no window at all.
  if (window == 0 || window == windows.DesktopWindow() ||
      IsDesktopIconList(windows, window, ClassNameOf(windows, window))) {
    return 0;
  }
  Point now = search.pointer;  // kept when the position cannot be read again
  windows.CursorPos(now);
  WindowHandle spot = windows.ChildAt(window, now);
  // With no child at that point, the window itself is the place to start from.
  if (spot == 0) spot = window;
  const std::string className = ClassNameOf(windows, spot);

  WindowHandle candidate = IsHorizontalScroller(search, spot) ? spot : 0;
  // Replaces even a spot that scrolls by itself: for this class the parent becomes the target.
  if (className == "MozillaWindowClass") candidate = windows.Parent(spot);
  // A "ScrollBar" under the pointer is either the target itself or the end of the search: over a
  // vertical bar, no children or siblings are tried.
  if (className != "ScrollBar") {
    if (candidate != 0) return candidate;
    candidate = SearchChildren(search, spot);
    if (candidate == 0) candidate = SearchSiblings(search, spot);
  }
  if (candidate != 0) return candidate;
  // Last resort for the two pane classes, when neither the pane nor its children or siblings gave
  // a bar.
  if (className == "paneClassDC" || className == "VISIOG") return SearchPaneScrollBar(search, spot);
  return 0;
}

// Adds in 64 bits and stops at the 32-bit limits instead of wrapping round to the other side of
// the screen.
std::int32_t Offset(std::int32_t value, std::int32_t by) {
  const std::int64_t moved = std::int64_t{value} + by;
  if (moved > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (moved < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(moved);
}

// Clicks the scroll bar's arrow, then puts the pointer back where it was.
void ArrowClick(int direction, std::int32_t repetitions, WindowHandle target, Point pointer,
                plat::WindowAccess& windows, plat::InputSink& sink) {
  Rect rect;
  if (!windows.WindowRect(target, rect)) return;
  // For a bar with left 100, right 500 and top 600, a left tilt clicks at (105, 605) and a right
  // tilt at (495, 605).
  const Point click{
      direction == kTiltLeft ? Offset(rect.left, kArrowInset) : Offset(rect.right, -kArrowInset),
      Offset(rect.top, kArrowInset)};
  windows.SetCursor(click.x, click.y);
  // Synthesized events name the physical button, so with swapped buttons the right one has to be
  // pressed to get a primary click.
  const bool swapped = windows.ButtonsSwapped();
  for (std::int32_t i = 0; i < repetitions; ++i) {
    sink.MouseEventAt(swapped ? kMouseRightDown : kMouseLeftDown, click.x, click.y);
    sink.MouseEventAt(swapped ? kMouseRightUp : kMouseLeftUp, click.x, click.y);
  }
  windows.SetCursor(pointer.x, pointer.y);
}

void ArrowKeys(int direction, std::int32_t repetitions, WindowHandle target,
               plat::WindowAccess& windows) {
  const bool left = direction == kTiltLeft;
  for (std::int32_t i = 0; i < repetitions; ++i) {
    windows.Post(target, kWmKeyDown, left ? kVkLeft : kVkRight,
                 left ? kLeftDownBits : kRightDownBits);
    windows.Post(target, kWmKeyUp, left ? kVkLeft : kVkRight, left ? kLeftUpBits : kRightUpBits);
  }
}

// The target taken as a scroll bar control: its parent is told, with the
// bar's handle, as a real bar would tell it.
void ScrollBarMessage(WParam scrollCode, std::int32_t repetitions, WindowHandle target,
                      plat::WindowAccess& windows) {
  const WindowHandle parent = windows.Parent(target);
  if (parent == 0) return;
  for (std::int32_t i = 0; i < repetitions; ++i) {
    // The bar's handle in the last argument tells the parent which control is scrolling;
    // ScrollWindowMessage passes 0 there, which stands for the window's own scroll bar.
    windows.Post(parent, kWmHScroll, scrollCode, static_cast<LParam>(target));
  }
}

void ScrollWindowMessage(WParam scrollCode, std::int32_t repetitions, WindowHandle window,
                         plat::WindowAccess& windows) {
  for (std::int32_t i = 0; i < repetitions; ++i) windows.Post(window, kWmHScroll, scrollCode, 0);
}

}  // namespace

void TiltScroll(int direction, std::int32_t tiltSpeed, plat::WindowAccess& windows,
                plat::InputSink& sink) {
  Point pointer;
  if (!windows.CursorPos(pointer)) return;
  const WindowHandle window = windows.WindowAt(pointer);
  const std::string className = ClassNameOf(windows, window);
  // Leaves before any search, so that a tilt over the desktop cannot reach a scroller elsewhere.
  if (IsDesktopIconList(windows, window, className) || window == windows.DesktopWindow()) return;
  const Method method = MethodFor(className);

  TiltSearch search{windows, pointer, Rect{}};
  const WindowHandle target = FindHorizontalScroller(search, window);
  // Needed even for ScrollWindowMessage, which does not use the target: a window without any
  // horizontal scroller gets no message.
  if (target == 0) return;

  const WParam scrollCode = direction == kTiltLeft ? kSbLineLeft : kSbLineRight;
  switch (method) {
    case Method::ScrollWindowMessage:
      ScrollWindowMessage(scrollCode, tiltSpeed, window, windows);
      break;
    case Method::ScrollBarMessage:
      ScrollBarMessage(scrollCode, tiltSpeed, target, windows);
      break;
    case Method::ArrowKeys:
      ArrowKeys(direction, tiltSpeed, target, windows);
      break;
    case Method::ArrowClick:
      // Hands over the position read at the start, to which the pointer returns after the clicks.
      ArrowClick(direction, tiltSpeed, target, pointer, windows, sink);
      break;
  }
}
