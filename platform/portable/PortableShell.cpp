/*
 * Stands in for the desktop shell with state kept in memory: registered programs, notification
 * icons keyed by window and id, and the icon handles given out. The shell calls log first and then
 * work on that state under mutex_, while the test hooks set it up, inject failures and read it
 * back. A program must be registered before Open can find it, and an icon added before it can be
 * modified or deleted.
 */
#include "platform/portable/PortableShell.h"

#include <algorithm>
#include <cstring>

#include "platform/portable/WindowsPath.h"

namespace plat {

namespace {

constexpr std::uint32_t kAdd = 0;
constexpr std::uint32_t kModify = 1;
constexpr std::uint32_t kDelete = 2;

std::string Describe(std::uint32_t operation, const NotifyIconRecord& record) {
  // The length is bounded by the array, since a tip that fills it has no terminator to stop at.
  const std::string tip(record.tip, strnlen(record.tip, sizeof record.tip));
  return "NotifyIcon " + std::to_string(operation) + " id=" + std::to_string(record.id) +
         " flags=" + std::to_string(record.flags) +
         " msg=" + std::to_string(record.callbackMessage) +
         " window=" + std::to_string(record.window) + " icon=" + std::to_string(record.icon) +
         " tip=" + tip;
}

}  // namespace

bool PortableShell::Open(const char* path) {
  const std::string wanted = path != nullptr ? path : "";
  LogTo(log_, [&] { return "ShellOpen " + wanted; });
  // Copied under the lock and run after it is dropped: mutex_ is not recursive, so a callback that
  // calls Open or NotifyIcon would otherwise deadlock.
  std::function<void()> onOpen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(wanted);
    auto found = std::find_if(programs_.begin(), programs_.end(), [&](const Program& program) {
      return SameWindowsPath(program.path, wanted);
    });
    if (found == programs_.end()) return false;
    onOpen = found->onOpen;
  }
  if (onOpen) onOpen();  // it may well call us back
  return true;
}

NotifyResult PortableShell::NotifyIcon(std::uint32_t operation, const NotifyIconRecord& record) {
  LogTo(log_, [&] { return Describe(operation, record); });
  std::lock_guard<std::mutex> lock(mutex_);
  // Time-outs come before the failure switch, and each uses up one: with timeOuts_ at 2 while
  // failing, the results are kTimedOut, kTimedOut, kFailed.
  if (timeOuts_ > 0) {
    --timeOuts_;
    return NotifyResult::kTimedOut;
  }
  if (failNotifyIcon_) return NotifyResult::kFailed;
  const auto key = std::make_pair(record.window, record.id);
  const bool shown = shown_.count(key) != 0;
  bool done = false;
  switch (operation) {
    case kAdd:
      done = !shown && shown_.insert(key).second;
      break;
    case kModify:
      done = shown;
      break;
    case kDelete:
      done = shown_.erase(key) != 0;
      break;
    default:
      break;
  }
  return done ? NotifyResult::kDone : NotifyResult::kFailed;
}

IconHandle PortableShell::SmallFileIcon(const char* path) {
  LogTo(log_, [&] { return std::string("SmallFileIcon ") + (path != nullptr ? path : ""); });
  if (path == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const IconHandle icon = nextIcon_++;
  icons_.insert(icon);
  return icon;
}

void PortableShell::DestroyIcon(IconHandle icon) {
  LogTo(log_, [&] { return "DestroyIcon " + std::to_string(icon); });
  std::lock_guard<std::mutex> lock(mutex_);
  icons_.erase(icon);
}

void PortableShell::AddProgram(const std::string& path, std::function<void()> onOpen) {
  std::lock_guard<std::mutex> lock(mutex_);
  programs_.push_back(Program{path, std::move(onOpen)});
}

void PortableShell::FailNotifyIcon(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failNotifyIcon_ = fail;
}

void PortableShell::TimeOutNotifyIcon(int calls) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces what is left of an earlier count; 0 ends the time-outs.
  timeOuts_ = calls;
}

void PortableShell::RestartShell() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The handles in icons_ stay; kModify now fails until the icon is added again.
  shown_.clear();
}

bool PortableShell::IconShown(WindowHandle window, std::uint32_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_.count(std::make_pair(window, id)) != 0;
}

std::vector<std::string> PortableShell::Opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

std::size_t PortableShell::OpenIcons() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return icons_.size();
}

}  // namespace plat
