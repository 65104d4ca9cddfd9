// Shell operations of the portable backend: programs a test registered can
// be opened, the notification icons shown are kept, file icons are fake
// handles.
//
// Log lines, one per call; numbers decimal, paths and texts as given:
//   ShellOpen <path>
//   NotifyIcon <operation> id=<id> flags=<flags> msg=<callbackMessage> window=<window>
//       icon=<icon> tip=<tip>            (one line; the tip read within its 128 bytes)
//   SmallFileIcon <path>
//   DestroyIcon <icon>
//
// Paths match as on Windows (WindowsPath.h). Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Shell.h"
#include "platform/portable/CallLog.h"

namespace plat {

class PortableShell : public Shell {
 public:
  explicit PortableShell(CallLog* log = nullptr) : log_(log) {}

  // True only for a registered program; its callback runs after the log line.
  bool Open(const char* path) override;
  // NIM_ADD (0) of a shown icon, NIM_MODIFY (1) or NIM_DELETE (2) of one not
  // shown, any other operation, and every call while failing, fail; a call
  // that is to time out changes nothing.
  NotifyResult NotifyIcon(std::uint32_t operation, const NotifyIconRecord& record) override;
  IconHandle SmallFileIcon(const char* path) override;  // a new handle for each call
  void DestroyIcon(IconHandle icon) override;

  // Test hooks.
  void AddProgram(const std::string& path, std::function<void()> onOpen = nullptr);
  void FailNotifyIcon(bool fail);
  // The next `calls` calls of NotifyIcon time out.
  void TimeOutNotifyIcon(int calls);
  // The shell starts anew: every icon it showed is gone.
  void RestartShell();

  bool IconShown(WindowHandle window, std::uint32_t id) const;
  // Every path Open was called with, registered or not, in order.
  std::vector<std::string> Opened() const;
  std::size_t OpenIcons() const;  // handed out and not destroyed

 private:
  struct Program {
    std::string path;
    std::function<void()> onOpen;
  };

  CallLog* log_;
  mutable std::mutex mutex_;
  std::vector<Program> programs_;
  std::vector<std::string> opened_;
  std::set<std::pair<WindowHandle, std::uint32_t>> shown_;
  std::set<IconHandle> icons_;
  IconHandle nextIcon_ = 0x80001;
  bool failNotifyIcon_ = false;
  int timeOuts_ = 0;
};

}  // namespace plat
