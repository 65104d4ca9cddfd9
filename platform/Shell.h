// Shell operations: opening files and programs, the notification icon and
// file icons (shell32).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

// The fields of the NOTIFYICONDATAA record that the program sets; the
// backend passes it to the shell in its 488-byte form.
struct NotifyIconRecord {
  WindowHandle window = 0;
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::uint32_t callbackMessage = 0;
  IconHandle icon = 0;
  char tip[128] = {};
};

// What Shell_NotifyIconA reports: done, failed, or failed because the shell
// did not answer in time (ERROR_TIMEOUT: it is busy, and a later try may do).
enum class NotifyResult { kDone, kFailed, kTimedOut };

class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecuteA(NULL, "open", path, NULL, NULL, SW_SHOW); true on success.
  virtual bool Open(const char* path) = 0;
  // Shell_NotifyIconA(operation, record) with cbSize 488.
  virtual NotifyResult NotifyIcon(std::uint32_t operation, const NotifyIconRecord& record) = 0;
  // SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, ..., SHGFI_ICON | SHGFI_SMALLICON).
  virtual IconHandle SmallFileIcon(const char* path) = 0;
  virtual void DestroyIcon(IconHandle icon) = 0;
};

}  // namespace plat
