#include "shell/TrayIcon.h"

#include <cstring>

#include "shell/Messages.h"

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

TrayIcon::TrayIcon(plat::Shell& shell, plat::WindowSystem& windows, plat::Libraries& libraries,
                   plat::ProcessServices& process, plat::Clock& clock)
    : shell_(shell), windows_(windows), libraries_(libraries), process_(process), clock_(clock) {}

void TrayIcon::Attach(plat::WindowHandle window, plat::ModuleHandle texts) {
  window_ = window;
  texts_ = texts;
}

void TrayIcon::Add() {
  plat::NotifyIconRecord& record = record_;
  record = plat::NotifyIconRecord{};
  record.window = window_;
  record.id = kIconId;
  record.flags = kIconFlags;
  record.callbackMessage = msg::kSystray;

  char modulePath[260] = {};
  process_.ModuleFileName(modulePath, sizeof modulePath);
  if (icon_ != 0) shell_.DestroyIcon(icon_);
  icon_ = shell_.SmallFileIcon(modulePath);
  record.icon = icon_;

  char tip[kTextBufferSize] = {};
  libraries_.LoadString(texts_, kTextTooltip, tip, sizeof tip);
  const std::size_t tipLength = strnlen(tip, sizeof record.tip - 1);  // at most 127 characters
  std::memcpy(record.tip, tip, tipLength);
  record.tip[tipLength] = '\0';

  ShowRecord();
  shown_ = true;
}

// A shell that is not running yet fails the add; the icon then comes with
// its broadcast (OnTaskbarCreated). One that is busy is given a few tries.
void TrayIcon::ShowRecord() {
  for (int attempt = 1; attempt <= kAddAttempts; ++attempt) {
    if (shell_.NotifyIcon(kNimAdd, record_) != plat::NotifyResult::kTimedOut) return;
    if (attempt < kAddAttempts) clock_.Sleep(kAddRetryMs);
  }
}

// The icon comes back with the record it had, if it is to be shown (the
// mouse connected, and the session not ending).
void TrayIcon::OnTaskbarCreated() {
  if (shown_) ShowRecord();
}

void TrayIcon::Remove() {
  DeleteRecord();
  shown_ = false;
  if (icon_ != 0) {
    shell_.DestroyIcon(icon_);
    icon_ = 0;
  }
}

void TrayIcon::DeleteRecord() {
  plat::NotifyIconRecord record;
  record.window = window_;
  record.id = kIconId;
  record.callbackMessage = msg::kSystray;
  shell_.NotifyIcon(kNimDelete, record);
}

plat::WindowHandle TrayIcon::FrontPopup() {
  const plat::WindowHandle popup = windows_.LastActivePopup(window_);
  return popup != 0 ? popup : window_;
}

void TrayIcon::BringForward() {
  const plat::WindowHandle popup = FrontPopup();
  if (windows_.IsIconic(popup)) windows_.ShowWindow(popup, show::kShowNormal);
  windows_.SetForeground(popup);
  windows_.SetActive(popup);
}

void TrayIcon::ShowMenu() {
  const plat::WindowHandle popup = FrontPopup();
  windows_.SetForeground(popup);

  const plat::MenuHandle menu = windows_.CreatePopupMenu();
  char text[kTextBufferSize] = {};
  libraries_.LoadString(texts_, kTextOpenCustomizer, text, sizeof text);
  windows_.AppendMenu(menu, kMenuString, msg::kCommandCustomizer, text);
  windows_.SetMenuDefaultItem(menu, msg::kCommandCustomizer);
  windows_.AppendMenu(menu, kMenuSeparator, 0, nullptr);
  libraries_.LoadString(texts_, kTextExit, text, sizeof text);
  windows_.AppendMenu(menu, kMenuString, msg::kCommandExit, text);

  plat::Point pointer;
  windows_.CursorPos(pointer);
  windows_.TrackPopupMenu(menu, 0, pointer.x, pointer.y, window_);
  windows_.Post(window_, msg::kNull, 0, 0);
  windows_.DestroyMenu(menu);
}
