/*
 * Checks how a wheel tilt becomes horizontal scrolling, depending on the window under the pointer
 * and the scroll bars near it. A test builds a small window tree, tilts once or twice, and
 * compares the recorded calls with the full expected list, so an extra message or pointer move
 * fails it as well. Posted messages and pointer moves are recorded by the tree, button events by
 * the sink. Siblings stand in z-order as they are added, which makes the order of the AddWindow
 * calls part of a test's setup.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "input/TiltScroll.h"
#include "platform/portable/FakeWindowTree.h"
#include "platform/portable/RecordingInputSink.h"

namespace {

using plat::FakeWindowTree;
using plat::Point;
using plat::Rect;
using plat::WindowHandle;
using Call = FakeWindowTree::Call;

constexpr std::uint32_t kWmHScroll = 0x0114;
constexpr std::uint32_t kWsHScroll = 0x00100000;
// The fixture's pointer at (400, 300) lies inside this rectangle, so a window that fills it is
// under the pointer unless a later child covers that point.
constexpr Rect kScreen{0, 0, 800, 600};

// Records, with each button event, where the pointer was at that moment.
class ClickSink : public plat::RecordingInputSink {
 public:
  explicit ClickSink(FakeWindowTree& tree) : tree_(tree) {}
  // The tree and the sink keep separate lists, which cannot show whether the pointer moved before
  // or after a click. Reading the pointer here, at the time of the event, ties the two together.
  void MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) override {
    pointerAtClicks.push_back(tree_.Cursor());
    RecordingInputSink::MouseEventAt(flags, x, y);
  }
  // One entry for each button event, so a full click adds two.
  std::vector<Point> pointerAtClicks;

 private:
  FakeWindowTree& tree_;
};

class TiltScrollTest : public ::testing::Test {
 protected:
  TiltScrollTest() { tree.PlaceCursor(Point{400, 300}); }

  void Tilt(int direction, std::int32_t speed) { TiltScroll(direction, speed, tree, sink); }

  // The message carries 0 as lParam when a window is scrolled directly, and the bar's handle when
  // a scroll bar's parent is told. A count of 0 gives an empty list, which then means that nothing
  // was recorded at all.
  std::vector<Call> HScrolls(WindowHandle window, plat::WParam code, plat::LParam lParam,
                             int count) {
    return std::vector<Call>(count, Call::Posted(window, kWmHScroll, code, lParam));
  }

  // Must stay declared before the sink: members are constructed in order, and the sink keeps a
  // reference to the tree.
  FakeWindowTree tree;
  ClickSink sink{tree};
};

// The number of posts is kept apart from the speed because the two differ for a negative speed.
// The scroll code is 0 for a line to the left and 1 for a line to the right.
struct SpeedCase {
  int direction;
  std::int32_t speed;
  int posts;
  plat::WParam scrollCode;
};

class TiltScrollSpeedTest : public TiltScrollTest,
                            public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TiltScrollSpeedTest, UnlistedClassWithHScrollStyleGetsWmHScrollPerStep) {
  const WindowHandle window = tree.AddWindow(0, "Notepad", "", kWsHScroll, kScreen);
  Tilt(GetParam().direction, GetParam().speed);
  // The speed is the number of single line steps, sent as separate messages. The comparison of the
  // whole list also shows that the pointer was not moved.
  EXPECT_EQ(tree.Calls(), HScrolls(window, GetParam().scrollCode, 0, GetParam().posts));
  EXPECT_TRUE(sink.Calls().empty());
}

// Speed 3 gives three posts; 0 and -4 both give none, so a negative speed must not be turned into
// a count.
INSTANTIATE_TEST_SUITE_P(Speeds, TiltScrollSpeedTest,
                         ::testing::Values(SpeedCase{kTiltLeft, 3, 3, 0},
                                           SpeedCase{kTiltRight, 2, 2, 1},
                                           SpeedCase{kTiltLeft, 0, 0, 0},
                                           SpeedCase{kTiltLeft, -4, 0, 0}));

TEST_F(TiltScrollTest, NothingWithoutHScrollStyleOrBarNearby) {
  const WindowHandle frame = tree.AddWindow(0, "Notepad", "", 0, kScreen);
  tree.AddWindow(frame, "Edit", "", 0, Rect{0, 0, 780, 580});
  // A sibling along the bottom edge with WS_HSCROLL is still no scroll bar, since its class name
  // is not one the search accepts. The style counts for the window under the pointer, here the
  // Edit, which lacks it.
  tree.AddWindow(frame, "Static", "", kWsHScroll, Rect{0, 580, 800, 600});
  Tilt(kTiltLeft, 3);
  EXPECT_TRUE(tree.Calls().empty());
}

TEST_F(TiltScrollTest, NothingOverDesktopOrItsIconList) {
  const WindowHandle progman = tree.AddWindow(0, "Progman", "Program Manager", 0, kScreen);
  const WindowHandle view = tree.AddWindow(progman, "SHELLDLL_DefView", "", 0, kScreen);
  // This list has WS_HSCROLL and would be scrolled elsewhere, as the next test shows with the same
  // class under another parent and without this title.
  tree.AddWindow(view, "SysListView32", "FolderView", kWsHScroll, kScreen);
  Tilt(kTiltLeft, 3);
  // The second tilt meets the desktop window itself. The single check at the end covers both
  // tilts, since the calls add up.
  tree.SetWindowAt(tree.DesktopWindow());
  Tilt(kTiltLeft, 3);
  EXPECT_TRUE(tree.Calls().empty());
}

TEST_F(TiltScrollTest, ListViewOutsideTheDesktopIsScrolled) {
  const WindowHandle explorer = tree.AddWindow(0, "CabinetWClass", "", 0, kScreen);
  const WindowHandle list = tree.AddWindow(explorer, "SysListView32", "", kWsHScroll, kScreen);
  Tilt(kTiltLeft, 1);
  EXPECT_EQ(tree.Calls(), HScrolls(list, 0, 0, 1));
}

TEST_F(TiltScrollTest, UnreadableClassNameCountsAsUnlistedClass) {
  // With a readable name this class is scrolled by clicks on a bar. When the name cannot be read,
  // the window's own WS_HSCROLL decides and it gets the plain message, with no button events.
  const WindowHandle sheet = tree.AddWindow(0, "EXCEL7", "", kWsHScroll, kScreen);
  tree.FailClassName(sheet);
  Tilt(kTiltLeft, 1);
  EXPECT_EQ(tree.Calls(), HScrolls(sheet, 0, 0, 1));
  EXPECT_TRUE(sink.Calls().empty());
}

TEST_F(TiltScrollTest, NothingWhenThePointerCannotBeRead) {
  // The same window gets one post per step when the pointer can be read, so the failed read alone
  // accounts for the empty list.
  tree.AddWindow(0, "Notepad", "", kWsHScroll, kScreen);
  tree.FailCursorPos();
  Tilt(kTiltLeft, 1);
  EXPECT_TRUE(tree.Calls().empty());
}

// A top-level document window is its own target; with no parent to tell,
// nothing is posted (a null window would mean the monitor's own queue).
TEST_F(TiltScrollTest, ScrollBarMessageNeedsTheTargetsParent) {
  // WS_HSCROLL makes the window its own target, but for this class the message goes to the
  // target's parent, which is 0 here.
  tree.AddWindow(0, "_WwG", "", kWsHScroll, kScreen);
  Tilt(kTiltLeft, 1);
  EXPECT_TRUE(tree.Calls().empty());
}

// The button flags are given as the hexadecimal text that the sink writes into its lines. They
// combine the absolute flag 8000 with left down 2, left up 4, right down 8 or right up 10.
struct ClickCase {
  int direction;
  bool swapped;
  std::int32_t speed;
  std::int32_t x;
  const char* down;
  const char* up;
};

class TiltScrollClickTest : public TiltScrollTest,
                            public ::testing::WithParamInterface<ClickCase> {};

// The sheet draws no scroll bar of its own; the workbook's bar sits beside it.
TEST_P(TiltScrollClickTest, ExcelGetsClicksOnTheBarArrowAndPointerReturns) {
  const ClickCase& c = GetParam();
  const WindowHandle book = tree.AddWindow(0, "XLDESK", "", 0, kScreen);
  tree.AddWindow(book, "EXCEL7", "", 0, Rect{100, 100, 400, 500});
  tree.AddWindow(book, "ScrollBar", "", 0, Rect{100, 500, 400, 517});
  // The fixture's default x of 400 is the sheet's right edge, so the pointer is moved well inside
  // it. This is also the position that must be restored afterwards.
  tree.PlaceCursor(Point{250, 300});
  tree.SetButtonsSwapped(c.swapped);

  Tilt(c.direction, c.speed);

  // The pointer moves once to the arrow and once back, whatever the speed. The click point is 5
  // pixels in from the bar's edges: x is 400 - 5 = 395 to the right or 100 + 5 = 105 to the left,
  // and y is 500 + 5 = 505.
  EXPECT_EQ(tree.Calls(),
            (std::vector<Call>{Call::CursorSet(c.x, 505), Call::CursorSet(250, 300)}));
  std::vector<std::string> clicks;
  // A step is a press followed by its release, so speed 2 expects four lines. Speed 0 expects
  // none, although the two pointer moves still take place.
  for (int i = 0; i < c.speed; ++i) {
    clicks.push_back(std::string("mouseat ") + c.down + " " + std::to_string(c.x) + " 505");
    clicks.push_back(std::string("mouseat ") + c.up + " " + std::to_string(c.x) + " 505");
  }
  EXPECT_EQ(sink.Lines(), clicks);
  // The events must happen between the two moves: a click sent after the return would be recorded
  // at (250, 300).
  for (const Point& at : sink.pointerAtClicks) {
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, 505);
  }
}

// With swapped buttons the right button's flags are expected, because that button then acts as the
// primary one.
INSTANTIATE_TEST_SUITE_P(Clicks, TiltScrollClickTest,
                         ::testing::Values(ClickCase{kTiltRight, false, 2, 395, "8002", "8004"},
                                           ClickCase{kTiltRight, true, 2, 395, "8008", "8010"},
                                           ClickCase{kTiltLeft, false, 1, 105, "8002", "8004"},
                                           ClickCase{kTiltRight, false, 0, 395, "", ""}));

TEST_F(TiltScrollTest, MozillaContentGetsArrowKeysAtItsParent) {
  const WindowHandle browser = tree.AddWindow(0, "MozillaWindowClass", "Firefox", 0, kScreen);
  // The content window has the same class as its parent and covers the pointer, so the keys must
  // go one level up from the window that was hit.
  tree.AddWindow(browser, "MozillaWindowClass", "", 0, Rect{0, 50, 800, 600});
  Tilt(kTiltLeft, 1);
  Tilt(kTiltRight, 1);
  // Messages 0x0100 and 0x0101 are key down and key up, and 0x25 and 0x27 are the left and right
  // arrows. The lParam holds a repeat count of 1, the scan code and the extended-key bit; the key
  // up adds the top two bits, previous state and transition, so 0x014B0001 becomes 0xC14B0001.
  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Posted(browser, 0x0100, 0x25, 0x014B0001),
                                             Call::Posted(browser, 0x0101, 0x25, 0xC14B0001),
                                             Call::Posted(browser, 0x0100, 0x27, 0x014D0001),
                                             Call::Posted(browser, 0x0101, 0x27, 0xC14D0001)}));
}

struct BarCase {
  Rect bar;
  bool chosen;
  const char* className = "ScrollBar";
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing case with it,
// so it has to stay in the namespace of its type.
void PrintTo(const BarCase& c, std::ostream* out) {
  *out << '"' << c.className << "\" " << c.bar.left << "," << c.bar.top << "," << c.bar.right << ","
       << c.bar.bottom;
}

class TiltScrollBarShapeTest : public TiltScrollTest,
                               public ::testing::WithParamInterface<BarCase> {};

// A Word document window: the bar is a sibling and receives nothing itself;
// its parent is told, with the bar's handle.
TEST_P(TiltScrollBarShapeTest, OnlyHorizontalBarsReachingRightOfThePointer) {
  const WindowHandle frame = tree.AddWindow(0, "OpusApp", "", 0, kScreen);
  tree.AddWindow(frame, "_WwG", "", 0, Rect{0, 0, 780, 580});
  // Added after the view, the bar follows it in z-order, where the forward search accepts both
  // class names that the cases mark as chosen.
  const WindowHandle bar = tree.AddWindow(frame, GetParam().className, "", 0, GetParam().bar);
  Tilt(kTiltLeft, 1);
  EXPECT_EQ(tree.Calls(),
            HScrolls(frame, 0, static_cast<plat::LParam>(bar), GetParam().chosen ? 1 : 0));
}

// The pointer's x is 400, and the bar's right edge must lie beyond it: 401 passes and 400 fails.
// The shape is tested separately: 390 to 410 by 580 to 600 is a square of 20 and fails, while one
// more pixel of width passes. The last case differs from an accepted class name by a single
// letter's case.
INSTANTIATE_TEST_SUITE_P(Bars, TiltScrollBarShapeTest,
                         ::testing::Values(BarCase{Rect{0, 580, 780, 597}, true},
                                           BarCase{Rect{780, 0, 797, 580}, false},
                                           BarCase{Rect{0, 580, 17, 597}, false},
                                           BarCase{Rect{0, 580, 401, 597}, true},
                                           BarCase{Rect{0, 580, 400, 597}, false},
                                           BarCase{Rect{0, 580, 300, 597}, false},
                                           // wider than high, strictly
                                           BarCase{Rect{390, 580, 410, 600}, false},
                                           BarCase{Rect{390, 580, 411, 600}, true},
                                           BarCase{Rect{0, 580, 780, 597}, true, "NUIScrollbar"},
                                           BarCase{Rect{780, 0, 797, 580}, false, "NUIScrollbar"},
                                           BarCase{Rect{0, 580, 400, 597}, false, "NUIScrollbar"},
                                           BarCase{Rect{0, 580, 780, 597}, false, "Scrollbar"}));

struct BackwardCase {
  const char* className;
  bool chosen;
};

void PrintTo(const BackwardCase& c, std::ostream* out) { *out << '"' << c.className << '"'; }

class TiltScrollBackwardTest : public TiltScrollTest,
                               public ::testing::WithParamInterface<BackwardCase> {};

// A bar before the view in z-order is found by the backward search, which
// takes "ScrollBar" controls only.
TEST_P(TiltScrollBackwardTest, BarBeforeTheViewMustBeAScrollBarControl) {
  const WindowHandle frame = tree.AddWindow(0, "OpusApp", "", 0, kScreen);
  // Adding the bar before the view puts it out of reach of a forward search from the view.
  const WindowHandle bar =
      tree.AddWindow(frame, GetParam().className, "", 0, Rect{0, 580, 780, 597});
  tree.AddWindow(frame, "_WwG", "", 0, Rect{0, 0, 780, 580});
  Tilt(kTiltLeft, 1);
  EXPECT_EQ(tree.Calls(),
            HScrolls(frame, 0, static_cast<plat::LParam>(bar), GetParam().chosen ? 1 : 0));
}

// NUIScrollbar is refused here although the same bar after the view is accepted, so the two
// directions do not share one list of names.
INSTANTIATE_TEST_SUITE_P(Classes, TiltScrollBackwardTest,
                         ::testing::Values(BackwardCase{"ScrollBar", true},
                                           BackwardCase{"NUIScrollbar", false},
                                           BackwardCase{"Scrollbar", false}));

// The left and right edges of the bar; its top and bottom stay fixed along the pane's lower edge.
struct PaneCase {
  std::int32_t left;
  std::int32_t right;
  bool chosen;
};

class TiltScrollPaneTest : public TiltScrollTest, public ::testing::WithParamInterface<PaneCase> {};

// The pane's bar is neither its child nor its sibling; only the search among
// the parent's descendants, lined up with the pane, finds it.
TEST_P(TiltScrollPaneTest, PaneBarWithin25PixelsOfThePaneEdges) {
  const WindowHandle frame = tree.AddWindow(0, "XLMAIN", "", 0, kScreen);
  tree.AddWindow(frame, "paneClassDC", "", 0, Rect{100, 100, 700, 500});
  // The strip hides the bar one level down, so a search among the pane's siblings meets the strip
  // but not the bar. The strip is then the bar's parent and receives the message in place of the
  // frame.
  const WindowHandle strip = tree.AddWindow(frame, "Strip", "", 0, Rect{0, 500, 800, 600});
  const WindowHandle bar =
      tree.AddWindow(strip, "ScrollBar", "", 0, Rect{GetParam().left, 500, GetParam().right, 517});
  Tilt(kTiltRight, 1);
  EXPECT_EQ(tree.Calls(),
            HScrolls(strip, 1, static_cast<plat::LParam>(bar), GetParam().chosen ? 1 : 0));
}

// The first bar of the enumeration that passes every test is taken; a
// vertical bar before it does not.
TEST_F(TiltScrollTest, PaneSearchTakesTheFirstMatchingBar) {
  const WindowHandle frame = tree.AddWindow(0, "VisioMain", "", 0, kScreen);
  tree.AddWindow(frame, "VISIOG", "", 0, Rect{100, 100, 700, 500});
  const WindowHandle strip = tree.AddWindow(frame, "Strip", "", 0, Rect{0, 500, 800, 600});
  tree.AddWindow(strip, "ScrollBar", "", 0, Rect{700, 100, 717, 500});
  // This bar and the next one both line up with the pane from 100 to 700. The earlier one wins, so
  // the class name ScrollBar has no priority over NUIScrollbar.
  const WindowHandle first = tree.AddWindow(strip, "NUIScrollbar", "", 0, Rect{100, 500, 700, 517});
  tree.AddWindow(strip, "ScrollBar", "", 0, Rect{100, 520, 700, 537});
  // Two steps must both go to the same bar rather than on to the next match.
  Tilt(kTiltLeft, 2);
  EXPECT_EQ(tree.Calls(), HScrolls(strip, 0, static_cast<plat::LParam>(first), 2));
}

// The pane spans 100 to 700, and each case shifts one edge outward while the other matches
// exactly. A shift of 25 is still accepted (75 or 725) and one of 26 is not (74 or 726).
INSTANTIATE_TEST_SUITE_P(Margins, TiltScrollPaneTest,
                         ::testing::Values(PaneCase{75, 700, true}, PaneCase{74, 700, false},
                                           PaneCase{100, 725, true}, PaneCase{100, 726, false}));

// The last field names the window expected to serve as the scroll bar, whose parent then receives
// the message.
struct WrapperCase {
  std::uint32_t wrapperStyle;
  const char* childClass;
  std::uint32_t childStyle;
  enum { Child, Wrapper, Nothing } chosen;
};

class TiltScrollWrapperTest : public TiltScrollTest,
                              public ::testing::WithParamInterface<WrapperCase> {};

// A wrapper's later test compares the class of its child, the name read last:
// a wrapper around a vertical bar is taken on its own style.
TEST_P(TiltScrollWrapperTest, AcrobatWrapperYieldsItsHorizontalBar) {
  const WrapperCase& c = GetParam();
  const WindowHandle frame = tree.AddWindow(0, "AcrobatSDIWindow", "", 0, kScreen);
  tree.AddWindow(frame, "AVL_AVView", "", 0, Rect{0, 0, 780, 580});
  // The wrapper and its child share one wide rectangle, so shape cannot tell the cases apart; the
  // styles and the child's class must do it.
  const WindowHandle wrapper =
      tree.AddWindow(frame, "AVL_AVScrollBar", "", c.wrapperStyle, Rect{0, 580, 780, 597});
  const WindowHandle bar =
      tree.AddWindow(wrapper, c.childClass, "", c.childStyle, Rect{0, 580, 780, 597});
  Tilt(kTiltLeft, 1);
  std::vector<Call> expected;
  // The receiver is one level above the chosen bar: the wrapper when the child is taken, the frame
  // when the wrapper itself is. For Nothing the list stays empty.
  if (c.chosen == WrapperCase::Child) expected = HScrolls(wrapper, 0, bar, 1);
  if (c.chosen == WrapperCase::Wrapper) expected = HScrolls(frame, 0, wrapper, 1);
  EXPECT_EQ(tree.Calls(), expected);
}

// Child style 0x1 is a vertical bar and 0x8 a size box; neither is taken. A wrapper with
// WS_HSCROLL is taken in its child's place when that child is a vertical ScrollBar, but not when
// it is a Static, although the wrapper is the same.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, TiltScrollWrapperTest,
    ::testing::Values(WrapperCase{0, "ScrollBar", 0x0, WrapperCase::Child},
                      WrapperCase{0, "ScrollBar", 0x1, WrapperCase::Nothing},
                      WrapperCase{0, "ScrollBar", 0x8, WrapperCase::Nothing},
                      WrapperCase{kWsHScroll, "ScrollBar", 0x1, WrapperCase::Wrapper},
                      WrapperCase{kWsHScroll, "Static", 0x0, WrapperCase::Nothing}));

// The second field decides whether the container is added before or after the view, and so its
// place in z-order.
struct ContainerCase {
  const char* containerClass;
  bool beforeTheView;
  bool chosen;
};

class TiltScrollContainerTest : public TiltScrollTest,
                                public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(TiltScrollContainerTest, MfcContainerBeforeTheViewIsSearchedInside) {
  const ContainerCase& c = GetParam();
  const WindowHandle frame = tree.AddWindow(0, "Photoshop", "", 0, kScreen);
  const Rect strip{0, 550, 800, 600};
  WindowHandle container = 0;
  if (c.beforeTheView) container = tree.AddWindow(frame, c.containerClass, "", 0, strip);
  tree.AddWindow(frame, "PSViewC", "", 0, Rect{0, 0, 800, 540});
  if (!c.beforeTheView) container = tree.AddWindow(frame, c.containerClass, "", 0, strip);
  // The container's first child is no bar, so the search inside it has to go on to the next child.
  tree.AddWindow(container, "Static", "", 0, Rect{0, 550, 100, 600});
  const WindowHandle bar = tree.AddWindow(container, "ScrollBar", "", 0, Rect{100, 580, 800, 597});
  Tilt(kTiltLeft, 1);
  // The bar's parent is the container, which gets the message; the frame and the view get nothing.
  EXPECT_EQ(tree.Calls(), HScrolls(container, 0, bar, c.chosen ? 1 : 0));
}

// The same container is searched when it comes before the view and ignored when it comes after.
// Both AfxWnd42 and AfxWnd70 are accepted, but AfxWnd41 is not, so the prefix alone does not
// qualify a class.
INSTANTIATE_TEST_SUITE_P(Containers, TiltScrollContainerTest,
                         ::testing::Values(ContainerCase{"AfxWnd42", true, true},
                                           ContainerCase{"AfxWnd70", true, true},
                                           ContainerCase{"AfxWnd42", false, false},
                                           ContainerCase{"AfxWnd41", true, false}));

// The possible outcomes of one tilt to the left at speed 1; they differ in who receives what, and
// in whether the mouse is used at all.
enum class Expect { ToTheWindow, ToTheBarsParent, ArrowKeysToTheParent, ClickOnTheBar, Nothing };

struct ClassCase {
  const char* className;  // of the window under the pointer
  bool barBeside;         // a horizontal "ScrollBar" after it in z-order
  Expect expect;
};

void PrintTo(const ClassCase& c, std::ostream* out) {
  *out << '"' << c.className << '"' << (c.barBeside ? " with a bar beside it" : "");
}

class TiltScrollClassTest : public TiltScrollTest,
                            public ::testing::WithParamInterface<ClassCase> {};

// Every class name the method or the search depends on, compared exactly.
// The window under the pointer has no WS_HSCROLL, so the target is the bar
// beside it, or the window itself when its class always scrolls.
TEST_P(TiltScrollClassTest, ClassNameChoosesTheMethod) {
  const ClassCase& c = GetParam();
  const WindowHandle frame = tree.AddWindow(0, "Frame", "", 0, kScreen);
  const WindowHandle view = tree.AddWindow(frame, c.className, "", 0, Rect{0, 0, 780, 580});
  // Without a bar the handle is 0. The cases that put a bar handle into the expected message have
  // one beside the view.
  const WindowHandle bar =
      c.barBeside ? tree.AddWindow(frame, "ScrollBar", "", 0, Rect{0, 580, 780, 597}) : 0;
  Tilt(kTiltLeft, 1);
  std::vector<Call> expected;
  switch (c.expect) {
    // The view gets the message itself, with lParam 0, even when a bar stands beside it. For an
    // unlisted class that bar only shows that there is something to scroll: Notepad with a bar is
    // scrolled, and without one it is left alone.
    case Expect::ToTheWindow:
      expected = HScrolls(view, 0, 0, 1);
      break;
    case Expect::ToTheBarsParent:
      expected = HScrolls(frame, 0, static_cast<plat::LParam>(bar), 1);
      break;
    case Expect::ArrowKeysToTheParent:
      expected = {Call::Posted(frame, 0x0100, 0x25, 0x014B0001),
                  Call::Posted(frame, 0x0101, 0x25, 0xC14B0001)};
      break;
    // The bar starts at (0, 580), so its left arrow is clicked at (5, 585), and the pointer then
    // returns to the fixture's (400, 300).
    case Expect::ClickOnTheBar:
      expected = {Call::CursorSet(5, 585), Call::CursorSet(400, 300)};
      break;
    case Expect::Nothing:
      break;
  }
  EXPECT_EQ(tree.Calls(), expected);
  // One step is a press and a release, hence two events; the other methods must leave the mouse
  // buttons alone.
  EXPECT_EQ(sink.Calls().size(), c.expect == Expect::ClickOnTheBar ? 2u : 0u);
}

// The near misses guard the exact comparison: _wwg, Excel7 and EditControl with a trailing space
// are handled as unlisted classes. Internet Explorer_Server is scrolled with neither the style nor
// a bar, while the spelling with a small s gets nothing.
INSTANTIATE_TEST_SUITE_P(
    Classes, TiltScrollClassTest,
    ::testing::Values(ClassCase{"Notepad", true, Expect::ToTheWindow},
                      ClassCase{"_WwG", true, Expect::ToTheBarsParent},
                      ClassCase{"AVL_AVView", true, Expect::ToTheBarsParent},
                      ClassCase{"paneClassDC", true, Expect::ToTheBarsParent},
                      ClassCase{"VISIOG", true, Expect::ToTheBarsParent},
                      ClassCase{"PSViewC", true, Expect::ToTheBarsParent},
                      ClassCase{"EditControl", true, Expect::ToTheBarsParent},
                      ClassCase{"FrontPageEditorDocumentView", true, Expect::ToTheBarsParent},
                      ClassCase{"OGrid", true, Expect::ToTheBarsParent},
                      ClassCase{"OFormSub", true, Expect::ToTheBarsParent},
                      ClassCase{"OPrtPrevPage", true, Expect::ToTheBarsParent},
                      ClassCase{"EXCEL7", true, Expect::ClickOnTheBar},
                      ClassCase{"MozillaWindowClass", true, Expect::ArrowKeysToTheParent},
                      ClassCase{"_wwg", true, Expect::ToTheWindow},
                      ClassCase{"Excel7", true, Expect::ToTheWindow},
                      ClassCase{"EditControl ", true, Expect::ToTheWindow},
                      ClassCase{"Internet Explorer_Server", false, Expect::ToTheWindow},
                      ClassCase{"Internet Explorer_server", false, Expect::Nothing},
                      ClassCase{"Notepad", false, Expect::Nothing}));

}  // namespace
