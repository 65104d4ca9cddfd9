// Tilting the wheel over real windows: the monitor finds the horizontal
// scroller of the window under the pointer and scrolls it by the method its
// class calls for, TiltSpeed steps per tilt.
#include <windows.h>

#include "InputCodes.h"
#include "InputTest.h"
#include "UnderWine.h"

namespace e2e {
namespace input {
namespace {

constexpr unsigned kTiltEvent = 0x1000;
// Button 1 carries a macro that types A: the mark that follows a tilt which
// has no effect, reaching the keyboard window wherever the pointer is.
constexpr int kMarkButton = 1;
constexpr unsigned kTiltLeft = 255;
constexpr unsigned kTiltRight = 1;
constexpr int kTiltSpeed = 3;
// Where input_target has no window: the desktop.
constexpr POINT kDesktopPoint = {1200, 1000};

enum class Method {
  kNothing,
  kScrollWindow,  // WM_HSCROLL to the window under the pointer, lParam 0
  kScrollBar,     // WM_HSCROLL to the bar's parent, lParam the bar
  kArrowKeys,     // arrow-key messages posted to the receiver
  kArrowClick,    // clicks on the bar's arrow, the pointer put back
};

struct TiltCase {
  const char* name;
  const char* over;  // role of the window under the pointer; null: the desktop
  unsigned argument;
  Method method;
  const char* receiver;  // role that receives the messages or clicks
  const char* bar;       // kScrollBar: the bar named in lParam
};

const TiltCase kTiltCases[] = {
    {"WS_HSCROLL window, left", "hscroll", kTiltLeft, Method::kScrollWindow, "hscroll", nullptr},
    {"WS_HSCROLL window, right", "hscroll", kTiltRight, Method::kScrollWindow, "hscroll", nullptr},
    {"window without a scroll bar", "plain", kTiltLeft, Method::kNothing, nullptr, nullptr},
    {"tilt argument 0", "hscroll", 0, Method::kNothing, nullptr, nullptr},
    {"tilt argument 2", "hscroll", 2, Method::kNothing, nullptr, nullptr},
    {"_WwG beside a ScrollBar, left", "wwg", kTiltLeft, Method::kScrollBar, "bar-host", "bar"},
    {"_WwG beside a ScrollBar, right", "wwg", kTiltRight, Method::kScrollBar, "bar-host", "bar"},
    {"OGrid beside a vertical bar and one that ends left of the pointer", "ogrid", kTiltLeft,
     Method::kNothing, nullptr, nullptr},
    {"MozillaWindowClass, left", "mozilla", kTiltLeft, Method::kArrowKeys, "mozilla-host", nullptr},
    {"MozillaWindowClass, right", "mozilla", kTiltRight, Method::kArrowKeys, "mozilla-host",
     nullptr},
    {"EXCEL7 above a ScrollBar, left", "excel7", kTiltLeft, Method::kArrowClick, "excel-bar",
     nullptr},
    {"EXCEL7 above a ScrollBar, right", "excel7", kTiltRight, Method::kArrowClick, "excel-bar",
     nullptr},
    {"paneClassDC, a ScrollBar of its parent's tree from 25 pixels left of it", "pane", kTiltLeft,
     Method::kScrollBar, "pane-box", "pane-bar"},
    {"VISIOG, a ScrollBar of its parent's tree from 26 pixels left of it", "far-pane", kTiltLeft,
     Method::kNothing, nullptr, nullptr},
    {"desktop", nullptr, kTiltLeft, Method::kNothing, nullptr, nullptr},
};

// The clicked point of ArrowClick: 5 pixels inside the top left corner for a
// tilt to the left, the top right corner for a tilt to the right.
POINT ClickPoint(const RECT& bar, unsigned argument) {
  return argument == kTiltLeft ? POINT{bar.left + 5, bar.top + 5}
                               : POINT{bar.right - 5, bar.top + 5};
}

std::vector<ExpectedMessage> ExpectedFor(const TiltCase& tilt, const InputTarget& target) {
  // The arrow keys' lParam is that of a real stroke: repeat count 1, scan
  // code 0x4B or 0x4D, extended; the key-up adds bits 30 and 31.
  const bool left = tilt.argument == kTiltLeft;
  const unsigned long arrow = left ? VK_LEFT : VK_RIGHT;
  const unsigned long arrowDown = left ? 0x014B0001 : 0x014D0001;
  const unsigned long arrowUp = left ? 0xC14B0001 : 0xC14D0001;
  const unsigned long scrollCode = left ? SB_LINELEFT : SB_LINERIGHT;
  std::vector<ExpectedMessage> step;
  switch (tilt.method) {
    case Method::kNothing:
      return {};
    case Method::kScrollWindow:
      step = {Exactly(WM_HSCROLL, tilt.receiver, scrollCode, 0)};
      break;
    case Method::kScrollBar:
      step = {Exactly(
          WM_HSCROLL, tilt.receiver, scrollCode,
          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(target.Window(tilt.bar).handle)))};
      break;
    case Method::kArrowKeys:
      step = {Exactly(WM_KEYDOWN, tilt.receiver, arrow, arrowDown),
              Exactly(WM_KEYUP, tilt.receiver, arrow, arrowUp)};
      break;
    case Method::kArrowClick:
      step = {Button(WM_LBUTTONDOWN, tilt.receiver), Button(WM_LBUTTONUP, tilt.receiver)};
      break;
  }
  std::vector<ExpectedMessage> all;
  for (int i = 0; i < kTiltSpeed; ++i) all.insert(all.end(), step.begin(), step.end());
  return all;
}

// The scroll bar control's class takes double clicks: a click that follows
// the one before soon enough arrives as a double click, depending on how
// fast the monitor's clicks come. Either way it is a press.
TargetMessage AsPress(TargetMessage message) {
  if (message.message == WM_LBUTTONDBLCLK) message.message = WM_LBUTTONDOWN;
  if (message.message == WM_RBUTTONDBLCLK) message.message = WM_RBUTTONDOWN;
  return message;
}

class TiltScroll : public InputTest {
 protected:
  void Tilt(const char* over, unsigned argument) {
    ASSERT_NO_FATAL_FAILURE(PointAt(over == nullptr ? kDesktopPoint : target->Centre(over)));
    ASSERT_NO_FATAL_FAILURE(DeviceEvent(kTiltEvent, argument));
  }

  void ExpectClicksAt(const std::vector<TargetMessage>& clicks, POINT point) {
    for (const TargetMessage& message : clicks) {
      EXPECT_TRUE(message.point.x == point.x && message.point.y == point.y)
          << "expected at (" << point.x << ", " << point.y << "): " << Describe(message);
    }
  }
  void ExpectPointerBackAt(POINT point) {
    POINT now = {};
    EXPECT_TRUE(WaitFor([&] {
      GetCursorPos(&now);
      return now.x == point.x && now.y == point.y;
    })) << "the pointer was left at ("
        << now.x << ", " << now.y << ")";
  }

  // The new messages once they have come, the double clicks as presses.
  std::vector<TargetMessage> NewMessagesOnceSettled(size_t seen, size_t count) {
    std::vector<TargetMessage> fresh = target->NewMessagesOnceSettled(seen, count);
    for (TargetMessage& message : fresh) message = AsPress(message);
    return fresh;
  }
};

TEST_F(TiltScroll, ScrollsTheWindowUnderThePointerByTheMethodOfItsClass) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles(
      {ProfileText()
           .Set("TiltSpeed", kTiltSpeed)
           .Button(kMarkButton,
                   MacroButton(kMarkButton, 1, {{kKeyA, kPress, 1}, {kKeyA, kRelease, 1}}))}));
  ASSERT_NO_FATAL_FAILURE(StartTarget("--tilt"));
  size_t seen = 0;
  for (const TiltCase& tilt : kTiltCases) {
    SCOPED_TRACE(tilt.name);
    ASSERT_NO_FATAL_FAILURE(Tilt(tilt.over, tilt.argument));
    std::vector<ExpectedMessage> expected = ExpectedFor(tilt, *target);
    if (tilt.method == Method::kNothing) {
      // Events are handled in turn: once the mark that follows has come,
      // the tilt has had its effect, which is none. The pointer stays put
      // until then, the monitor reading it when it handles the tilt.
      ASSERT_TRUE(target->BringToFront());
      ASSERT_NO_FATAL_FAILURE(DeviceEvent(kButtonEvent, kMarkButton));
      expected = {KeyDown(0x41, 0x1E), KeyUp(0x41, 0x1E)};
    }
    const std::vector<TargetMessage> received = NewMessagesOnceSettled(seen, expected.size());
    EXPECT_TRUE(MessagesAre(received, expected));
    seen += received.size();

    if (tilt.method == Method::kArrowClick) {
      ExpectClicksAt(received, ClickPoint(target->Window(tilt.receiver).rect, tilt.argument));
      ExpectPointerBackAt(target->Centre(tilt.over));
    }
  }
}

// With the buttons swapped (Orientation 1 applies SwapMouseButton) the
// arrow is clicked with the right button, which is the primary one then.
// Wine passes injected buttons on unswapped, so there the clicks arrive as
// right-button messages.
class TiltScrollSwapped : public TiltScroll {
 protected:
  void TearDown() override {
    SwapMouseButton(FALSE);
    TiltScroll::TearDown();
  }
};

TEST_F(TiltScrollSwapped, ClicksTheArrowWithTheRightButton) {
  ASSERT_NO_FATAL_FAILURE(
      StartMonitorWithProfiles({ProfileText().Set("TiltSpeed", 2).Set("Orientation", 1)}));
  ASSERT_NO_FATAL_FAILURE(StartTarget("--tilt"));
  ASSERT_NO_FATAL_FAILURE(Tilt("excel7", kTiltLeft));
  const std::vector<TargetMessage> received = NewMessagesOnceSettled(0, 4);
  const unsigned down = RunningUnderWine() ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  const unsigned up = RunningUnderWine() ? WM_RBUTTONUP : WM_LBUTTONUP;
  EXPECT_TRUE(MessagesAre(received, {Button(down, "excel-bar"), Button(up, "excel-bar"),
                                     Button(down, "excel-bar"), Button(up, "excel-bar")}));
  ExpectClicksAt(received, ClickPoint(target->Window("excel-bar").rect, kTiltLeft));
  ExpectPointerBackAt(target->Centre("excel7"));
}

}  // namespace
}  // namespace input
}  // namespace e2e
