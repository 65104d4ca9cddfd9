// The tray icon, shown while the mouse is connected, and its menu, opened by
// the shell's right-click notification and driven with the keyboard.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "Files.h"
#include "MonitorTest.h"
#include "Notices.h"
#include "TrayIconQuery.h"

namespace e2e {
namespace {

struct MenuSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchVisibleMenu(HWND window, LPARAM context) {
  MenuSearch& search = *reinterpret_cast<MenuSearch*>(context);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (lstrcmpA(className, "#32768") != 0 || owner != search.processId || !IsWindowVisible(window)) {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

// The visible pop-up menu of this process, or null.
HWND VisibleMenuOf(DWORD processId) {
  MenuSearch search{processId, nullptr};
  EnumWindows(&MatchVisibleMenu, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Presses and releases each key in turn, as the keyboard would.
void PressKeys(const std::vector<WORD>& keys) {
  for (WORD key : keys) {
    INPUT strokes[2] = {};
    strokes[0].type = strokes[1].type = INPUT_KEYBOARD;
    strokes[0].ki.wVk = strokes[1].ki.wVk = key;
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, strokes, sizeof(INPUT));
    Sleep(50);
  }
}

void ClickRightButton() {
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  SendInput(2, click, sizeof(INPUT));
}

// Wine's own tray window, shown when no desktop offers a tray, and the class
// of the icons in it.
constexpr char kWineTrayClass[] = "__winex11_standalone_tray";
constexpr char kWineTrayIconClass[] = "__winex11_tray_icon";

struct TrayCase {
  const char* name;
  bool mousePresentAtStart;
};

const TrayCase kTrays[] = {{"MousePresentAtStart", true}, {"MouseAbsentAtStart", false}};

void PrintTo(const TrayCase& c, std::ostream* out) { *out << c.name; }

class TrayIcon : public MonitorTest, public ::testing::WithParamInterface<TrayCase> {
 protected:
  // Starts the monitor with or without the mouse; its window once start-up
  // has written "Device", which comes after the icon would have been added.
  HWND Launch(bool present) {
    folder.SetMousePresent(present);
    monitor_ = &StartMonitor();
    HWND window = WaitForMonitorWindow(*monitor_);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == int{present}; }));
    return window;
  }

  ChildProcess* monitor_ = nullptr;
};

TEST_P(TrayIcon, IsShownExactlyWhileTheMouseIsConnected) {
  const bool present = GetParam().mousePresentAtStart;
  HWND window = Launch(present);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TrayIconShown(window), present);
  if (!present) {
    ASSERT_EQ(Vmousectl("arrive"), 0u);
    EXPECT_TRUE(WaitFor([&] { return TrayIconShown(window); })) << "no icon after the arrival";
  }

  ASSERT_EQ(Vmousectl("remove"), 0u);
  EXPECT_TRUE(WaitFor([&] { return !TrayIconShown(window); })) << "the icon stayed after removal";
  ASSERT_EQ(Vmousectl("arrive"), 0u);
  EXPECT_TRUE(WaitFor([&] { return TrayIconShown(window); })) << "no icon after a new arrival";

  ASSERT_TRUE(CloseMonitor(*monitor_));
  // Wine also drops the icons of a window that is destroyed: this shows the
  // user's view at shutdown, not that the monitor removed the icon itself.
  EXPECT_FALSE(TrayIconShown(window));
}

INSTANTIATE_TEST_SUITE_P(, TrayIcon, ::testing::ValuesIn(kTrays),
                         [](const ::testing::TestParamInfo<TrayCase>& info) {
                           return info.param.name;
                         });

// The shell's broadcast after it restarted, sent as the shell posts it but
// waited for; true once the monitor has handled it.
bool TellTheShellRestarted(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, RegisterWindowMessageA("TaskbarCreated"), 0, 0, SMTO_NORMAL,
                             kBoundMs, &result) != 0;
}

TEST_P(TrayIcon, ComesBackWhenTheShellRestartsIfTheMouseIsConnected) {
  const bool present = GetParam().mousePresentAtStart;
  HWND window = Launch(present);
  ASSERT_NE(window, nullptr);
  ForgetTrayIcon(window);
  ASSERT_FALSE(TrayIconShown(window));
  ASSERT_TRUE(TellTheShellRestarted(window));
  EXPECT_EQ(TrayIconShown(window), present);

  ASSERT_EQ(Vmousectl(present ? "remove" : "arrive"), 0u);
  ASSERT_TRUE(WaitFor([&] { return TrayIconShown(window) != present; }));
  ForgetTrayIcon(window);
  ASSERT_TRUE(TellTheShellRestarted(window));
  EXPECT_EQ(TrayIconShown(window), !present);
}

enum class MenuOutcome { kNothing, kCustomizerOpened, kMonitorEnded };

struct MenuChoiceCase {
  const char* name;
  std::vector<WORD> keys;
  MenuOutcome outcome;
};

// The menu: open the customizer, a separator, exit.
const MenuChoiceCase kMenuChoices[] = {
    {"SecondItemEndsTheMonitor", {VK_DOWN, VK_DOWN, VK_RETURN}, MenuOutcome::kMonitorEnded},
    {"FirstItemOpensTheCustomizer", {VK_DOWN, VK_RETURN}, MenuOutcome::kCustomizerOpened},
    {"EscapeChoosesNothing", {VK_ESCAPE}, MenuOutcome::kNothing},
};

void PrintTo(const MenuChoiceCase& c, std::ostream* out) { *out << c.name; }

// How long a test waits for a customizer that must not start.
constexpr DWORD kNoStartMs = 1500;

class TrayMenu : public MonitorTest, public ::testing::WithParamInterface<MenuChoiceCase> {};
class TrayMenuByMouse : public MonitorTest {};

TEST_P(TrayMenu, OpensOnRightClickAndCarriesOutTheChosenItem) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return TrayIconShown(window); }));

  ASSERT_TRUE(PostMessageA(window, kTrayNotification, 0, WM_RBUTTONDOWN));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = VisibleMenuOf(monitor.Id())) != nullptr; }))
      << "no menu appeared";
  PressKeys(GetParam().keys);
  EXPECT_TRUE(WaitFor([&] { return VisibleMenuOf(monitor.Id()) == nullptr; }))
      << "the menu stayed open";

  switch (GetParam().outcome) {
    case MenuOutcome::kMonitorEnded:
      EXPECT_TRUE(monitor.WaitForExit(10000)) << "the monitor is still running";
      EXPECT_GE(folder.MouseLog().Find("Close_DevMonitor"), 0) << folder.MouseLog().Text();
      EXPECT_FALSE(TrayIconShown(window));
      break;
    case MenuOutcome::kCustomizerOpened:
      EXPECT_TRUE(WaitForCompanionStart(kCustomizer)) << "the customizer was not opened";
      EXPECT_TRUE(monitor.Running());
      EXPECT_TRUE(TrayIconShown(window));
      break;
    case MenuOutcome::kNothing:
      Sleep(kNoStartMs);
      EXPECT_FALSE(folder.LogOf(kCustomizer).Started()) << "the customizer was opened";
      EXPECT_TRUE(monitor.Running()) << "the monitor ended";
      EXPECT_TRUE(TrayIconShown(window));
      break;
  }
}

// With no desktop, Wine draws tray icons as child windows of its own tray
// window: a real right click there must reach the monitor as its
// notification message.
TEST_F(TrayMenuByMouse, OpensOnARightClickOnTheIconInWinesTrayWindow) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return TrayIconShown(window); }));
  HWND tray = FindWindowA(kWineTrayClass, nullptr);
  HWND icon = tray != nullptr ? FindWindowExA(tray, nullptr, kWineTrayIconClass, nullptr) : nullptr;
  if (icon == nullptr || !IsWindowVisible(icon)) GTEST_SKIP() << "no Wine tray window here";

  RECT place = {};
  GetWindowRect(icon, &place);
  POINT pointer = {};
  GetCursorPos(&pointer);
  SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  ClickRightButton();
  const bool opened = WaitFor([&] { return VisibleMenuOf(monitor.Id()) != nullptr; });
  PressKeys({VK_ESCAPE});
  SetCursorPos(pointer.x, pointer.y);
  EXPECT_TRUE(opened) << "no menu appeared";
  EXPECT_TRUE(WaitFor([&] { return VisibleMenuOf(monitor.Id()) == nullptr; }));
}

// While the menu is open, its own message loop takes what is posted to the
// monitor's window. The messages that only the system makes do nothing there
// either: the menu closes, and the monitor runs on and ends once, in order.
// The creation messages carry a pointer and cannot be posted at all; the
// timer tick carries the address of the driver library's own timer callback,
// which the system would call.
struct PostedInMenuCase {
  const char* name;
  UINT message;
  WPARAM wParam;
};

const PostedInMenuCase kPostedInMenu[] = {
    {"NcDestroy", WM_NCDESTROY, 0},
    {"Destroy", WM_DESTROY, 0},
    {"CallbackTimer", WM_TIMER, 500},
};

void PrintTo(const PostedInMenuCase& c, std::ostream* out) { *out << c.name; }

class TrayMenuLoop : public MonitorTest, public ::testing::WithParamInterface<PostedInMenuCase> {};

TEST_P(TrayMenuLoop, DropsWhatOnlyTheSystemSends) {
  folder.SetMousePresent(true);
  ASSERT_TRUE(WriteFileText(folder.File("vmouse_timer"), ""));
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return TrayIconShown(window); }));
  const std::uintptr_t callback = folder.MouseLog().LibraryTimerCallback();
  ASSERT_NE(callback, 0u) << folder.MouseLog().Text();

  ASSERT_TRUE(PostMessageA(window, kTrayNotification, 0, WM_RBUTTONDOWN));
  ASSERT_TRUE(WaitFor([&] { return VisibleMenuOf(monitor.Id()) != nullptr; }))
      << "no menu appeared";
  ASSERT_TRUE(PostMessageA(window, GetParam().message, GetParam().wParam,
                           static_cast<LPARAM>(callback)));
  Sleep(200);  // the menu's loop takes the message
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitFor([&] { return VisibleMenuOf(monitor.Id()) == nullptr; }))
      << "the menu stayed open";

  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &answer), 0u);
  ASSERT_TRUE(monitor.Running()) << "the monitor ended";
  EXPECT_TRUE(TrayIconShown(window));
  ASSERT_TRUE(CloseMonitor(monitor)) << "WM_CLOSE did not end the monitor";
  EXPECT_EQ(monitor.ExitCode(), 0u);
  const VirtualMouseLog log = folder.MouseLog();
  EXPECT_EQ(log.Find("Open_DevMonitor", log.Find("Open_DevMonitor") + 1), -1) << log.Text();
  EXPECT_EQ(log.Find("Close_DevMonitor", log.Find("Close_DevMonitor") + 1), -1) << log.Text();
  EXPECT_GE(log.Find("Close_DevMonitor"), 0) << log.Text();
  EXPECT_EQ(log.FindLine("Library timer called for window"), -1) << log.Text();
  EXPECT_FALSE(TrayIconShown(window));
}

INSTANTIATE_TEST_SUITE_P(, TrayMenuLoop, ::testing::ValuesIn(kPostedInMenu),
                         [](const ::testing::TestParamInfo<PostedInMenuCase>& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(, TrayMenu, ::testing::ValuesIn(kMenuChoices),
                         [](const ::testing::TestParamInfo<MenuChoiceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
