// Opening files, the notification icon and file icons.

#include <cstddef>
#include <cstring>

#include "platform/Shell.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

// The shell is given the record in its 488-byte form: the fields up to
// dwInfoFlags, at the offsets that form has. The headers' record is longer,
// so only cbSize tells the shell which form it gets.
constexpr DWORD kNotifyIconFormSize = 488;
static_assert(NOTIFYICONDATAA_V2_SIZE == kNotifyIconFormSize);
static_assert(sizeof(NOTIFYICONDATAA) >= kNotifyIconFormSize);
static_assert(offsetof(NOTIFYICONDATAA, cbSize) == 0);
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == 4);
static_assert(offsetof(NOTIFYICONDATAA, uID) == 8);
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == 12);
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == 16);
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == 20);
static_assert(offsetof(NOTIFYICONDATAA, szTip) == 24);
static_assert(sizeof(NOTIFYICONDATAA::szTip) == sizeof(NotifyIconRecord::tip));
static_assert(offsetof(NOTIFYICONDATAA, dwState) == 152);
static_assert(offsetof(NOTIFYICONDATAA, dwStateMask) == 156);
static_assert(offsetof(NOTIFYICONDATAA, szInfo) == 160);
static_assert(offsetof(NOTIFYICONDATAA, uTimeout) == 416);
static_assert(offsetof(NOTIFYICONDATAA, szInfoTitle) == 420);
static_assert(offsetof(NOTIFYICONDATAA, dwInfoFlags) == 484);

// The tip as the shell needs it: at most 127 characters and a terminator,
// whether or not the record's tip is terminated.
void CopyTip(const char (&tip)[128], char (&target)[128]) {
  std::size_t length = ::strnlen(tip, sizeof target - 1);
  std::memcpy(target, tip, length);
  target[length] = '\0';
}

class Win32Shell final : public Shell {
 public:
  bool Open(const char* path) override {
    // ShellExecuteA reports success with a value above 32.
    HINSTANCE result = ::ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  NotifyResult NotifyIcon(std::uint32_t operation, const NotifyIconRecord& record) override {
    NOTIFYICONDATAA data{};
    data.cbSize = kNotifyIconFormSize;
    data.hWnd = Native<HWND>(record.window);
    data.uID = record.id;
    data.uFlags = record.flags;
    data.uCallbackMessage = record.callbackMessage;
    data.hIcon = Native<HICON>(record.icon);
    CopyTip(record.tip, data.szTip);
    ::SetLastError(ERROR_SUCCESS);
    if (::Shell_NotifyIconA(operation, &data) != FALSE) return NotifyResult::kDone;
    return ::GetLastError() == ERROR_TIMEOUT ? NotifyResult::kTimedOut : NotifyResult::kFailed;
  }

  IconHandle SmallFileIcon(const char* path) override {
    SHFILEINFOA info{};
    if (::SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                         SHGFI_ICON | SHGFI_SMALLICON) == 0) {
      return 0;
    }
    return Opaque(info.hIcon);
  }

  void DestroyIcon(IconHandle icon) override { ::DestroyIcon(Native<HICON>(icon)); }
};

}  // namespace

Shell& ShellOperations() {
  static Win32Shell shell;
  return shell;
}

}  // namespace plat::win32
