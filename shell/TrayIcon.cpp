// The tray icon, shown while the mouse is connected, and its menu.
#include <cstring>

#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

namespace {

constexpr std::uint32_t kNimAdd = 0;
constexpr std::uint32_t kNimDelete = 2;
constexpr std::uint32_t kIconId = 102;
constexpr std::uint32_t kIconFlags = 7;  // NIF_MESSAGE | NIF_ICON | NIF_TIP
constexpr std::uint32_t kMenuString = 0x0000;
constexpr std::uint32_t kMenuSeparator = 0x0800;
constexpr std::uint32_t kTextOpenCustomizer = 1002;
constexpr std::uint32_t kTextExit = 1003;
constexpr std::uint32_t kTextTooltip = 1004;
constexpr std::size_t kTextBufferSize = 260;
// A shell too busy to answer in time gets a few more tries, a moment apart.
constexpr int kAddAttempts = 4;
constexpr std::uint32_t kAddRetryMs = 250;

}  // namespace

void CMonitorWnd::AddTrayIcon() {
  plat::NotifyIconRecord& record = trayRecord_;
  record = plat::NotifyIconRecord{};
  record.window = Handle();
  record.id = kIconId;
  record.flags = kIconFlags;
  record.callbackMessage = msg::kSystray;

  char modulePath[260] = {};
  platform_.process.ModuleFileName(modulePath, sizeof modulePath);
  if (trayIcon_ != 0) platform_.shell.DestroyIcon(trayIcon_);
  trayIcon_ = platform_.shell.SmallFileIcon(modulePath);
  record.icon = trayIcon_;

  char tip[kTextBufferSize] = {};
  platform_.libraries.LoadString(process_.LanguageLibrary, kTextTooltip, tip, sizeof tip);
  const std::size_t tipLength = strnlen(tip, sizeof record.tip - 1);  // at most 127 characters
  std::memcpy(record.tip, tip, tipLength);
  record.tip[tipLength] = '\0';

  ShowTrayRecord();
  trayIconShown_ = true;
}

// A shell that is not running yet fails the add; the icon then comes with
// its broadcast (OnTaskbarCreated). One that is busy is given a few tries.
void CMonitorWnd::ShowTrayRecord() {
  for (int attempt = 1; attempt <= kAddAttempts; ++attempt) {
    if (platform_.shell.NotifyIcon(kNimAdd, trayRecord_) != plat::NotifyResult::kTimedOut) return;
    if (attempt < kAddAttempts) platform_.clock.Sleep(kAddRetryMs);
  }
}

// The shell (re)started and its tray holds no icon of ours: the icon comes
// back with the record it had, if it is to be shown (the mouse connected,
// and the session not ending).
CMonitorWnd::LResult CMonitorWnd::OnTaskbarCreated(WParam, LParam) {
  if (trayIconShown_) ShowTrayRecord();
  return 0;
}

void CMonitorWnd::RemoveTrayIcon() {
  plat::NotifyIconRecord record;
  record.window = Handle();
  record.id = kIconId;
  record.callbackMessage = msg::kSystray;
  platform_.shell.NotifyIcon(kNimDelete, record);
  trayIconShown_ = false;
  if (trayIcon_ != 0) {
    platform_.shell.DestroyIcon(trayIcon_);
    trayIcon_ = 0;
  }
}

CMonitorWnd::LResult CMonitorWnd::OnSystrayNotify(WParam, LParam mouseMessage) {
  switch (static_cast<std::uint32_t>(mouseMessage)) {
    case msg::kLButtonDown: {
      plat::WindowHandle popup = platform_.windows.LastActivePopup(Handle());
      if (popup == 0) popup = Handle();
      if (platform_.windows.IsIconic(popup)) platform_.windows.ShowWindow(popup, show::kShowNormal);
      platform_.windows.SetForeground(popup);
      platform_.windows.SetActive(popup);
      break;
    }
    case msg::kLButtonDblClk:
      platform_.trace.Write("OnSystrayNotify WM_LBUTTONDBLCLK\n");
      OnCustomizer(0, 0);
      break;
    case msg::kRButtonDown:
      ShowMenu();
      break;
    default:
      break;
  }
  return 0;
}

void CMonitorWnd::ShowMenu() {
  plat::WindowHandle popup = platform_.windows.LastActivePopup(Handle());
  if (popup == 0) popup = Handle();
  platform_.windows.SetForeground(popup);

  const plat::MenuHandle menu = platform_.windows.CreatePopupMenu();
  char text[kTextBufferSize] = {};
  platform_.libraries.LoadString(process_.LanguageLibrary, kTextOpenCustomizer, text, sizeof text);
  platform_.windows.AppendMenu(menu, kMenuString, msg::kCommandCustomizer, text);
  platform_.windows.SetMenuDefaultItem(menu, msg::kCommandCustomizer);
  platform_.windows.AppendMenu(menu, kMenuSeparator, 0, nullptr);
  platform_.libraries.LoadString(process_.LanguageLibrary, kTextExit, text, sizeof text);
  platform_.windows.AppendMenu(menu, kMenuString, msg::kCommandExit, text);

  plat::Point pointer;
  platform_.windows.CursorPos(pointer);
  platform_.windows.TrackPopupMenu(menu, 0, pointer.x, pointer.y, Handle());
  platform_.windows.Post(Handle(), msg::kNull, 0, 0);
  platform_.windows.DestroyMenu(menu);
}
