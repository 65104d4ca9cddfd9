/*
 * Answers process-wide queries from fields a test has set, and counts the initialisation calls.
 * The calls made by the code under test log first and take the mutex afterwards, so the log is not
 * written while it is held. The setters and count readers take the same mutex but log nothing.
 */
#include "platform/portable/PortableProcessServices.h"

#include <algorithm>
#include <cstring>

namespace plat {

std::size_t PortableProcessServices::ModuleFileName(char* buffer, std::size_t size) {
  LogTo(log_, [&] { return "ModuleFileName"; });
  // Also keeps size - 1 below from wrapping round at 0.
  if (buffer == nullptr || size == 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t length = std::min(moduleFileName_.size(), size - 1);
  std::memcpy(buffer, moduleFileName_.data(), length);
  buffer[length] = '\0';
  // The comparison is strict because the terminator needs a byte. For "a.exe", size 6 gives the
  // whole path and 5; size 5 gives "a.ex" and also 5, so a result equal to size means the path was
  // cut.
  return moduleFileName_.size() < size ? length : size;
}

const char* PortableProcessServices::CommandTail() {
  LogTo(log_, [&] { return "CommandTail"; });
  std::lock_guard<std::mutex> lock(mutex_);
  return commandTail_.c_str();
}

void PortableProcessServices::CoInitialize() {
  LogTo(log_, [&] { return "CoInitialize"; });
  std::lock_guard<std::mutex> lock(mutex_);
  // Only counted: a call without its counterpart is not refused, and a test compares the two
  // totals.
  ++coInitializeCalls_;
}

void PortableProcessServices::CoUninitialize() {
  LogTo(log_, [&] { return "CoUninitialize"; });
  std::lock_guard<std::mutex> lock(mutex_);
  ++coUninitializeCalls_;
}

void PortableProcessServices::InitCommonControls() {
  LogTo(log_, [&] { return "InitCommonControls"; });
  std::lock_guard<std::mutex> lock(mutex_);
  ++initCommonControlsCalls_;
}

void PortableProcessServices::EndProcess(unsigned exitCode) {
  // The exit code goes into the log line and is not stored.
  LogTo(log_, [&] { return "EndProcess " + std::to_string(exitCode); });
}

void PortableProcessServices::SetModuleFileName(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  moduleFileName_ = path;
}

void PortableProcessServices::SetCommandTail(const std::string& tail) {
  std::lock_guard<std::mutex> lock(mutex_);
  commandTail_ = tail;
}

int PortableProcessServices::CoInitializeCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return coInitializeCalls_;
}

int PortableProcessServices::CoUninitializeCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return coUninitializeCalls_;
}

int PortableProcessServices::InitCommonControlsCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initCommonControlsCalls_;
}

}  // namespace plat
