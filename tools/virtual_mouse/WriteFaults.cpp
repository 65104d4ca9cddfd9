/*
 * Holds the current fault mode and lets writes wait while it is a hang. Set parses a command, then
 * changes the mode and the released_ event together under one lock. Callers ask for the mode with
 * Current, wait in WaitUntilReleased, or claim a one-time crash with TakeCrash.
 */
#include "WriteFaults.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr unsigned long kLongestDelayMs = 600000;

// An address inside this library, to pin it by.
const char kModuleAnchor = 0;

// Fills setting only when the whole command is valid. Words are split at white space, so extra
// blanks do no harm, while a third word makes the command invalid.
bool Parse(const std::string& command, WriteFaults::Setting& setting) {
  std::istringstream words(command);
  std::string name, number, extra;
  words >> name >> number >> extra;
  if (!extra.empty()) return false;
  if (name == "delay") {
    char* end = nullptr;
    const unsigned long value = std::strtoul(number.c_str(), &end, 10);
    // "delay 200" passes; "delay", "delay 2x" and "delay 600001" do not. "-1" is refused too,
    // since strtoul wraps it to a value far above the limit.
    if (number.empty() || *end != '\0' || value > kLongestDelayMs) return false;
    setting = {WriteFaults::Mode::Delay, static_cast<DWORD>(value)};
    return true;
  }
  // Comes before the check below, which turns away every other mode that has a second word.
  if (name == "hang" && number == "locked") {
    setting = {WriteFaults::Mode::HangLocked, 0};
    return true;
  }
  if (!number.empty()) return false;
  if (name == "none") {
    setting = {WriteFaults::Mode::None, 0};
  } else if (name == "fail") {
    setting = {WriteFaults::Mode::Fail, 0};
  } else if (name == "hang") {
    setting = {WriteFaults::Mode::Hang, 0};
  } else if (name == "crash") {
    setting = {WriteFaults::Mode::Crash, 0};
  } else if (name == "crash-event") {
    setting = {WriteFaults::Mode::CrashEvent, 0};
  } else if (name == "crash-window") {
    setting = {WriteFaults::Mode::CrashWindow, 0};
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The event starts signalled to match the initial mode None, so a wait before any hang was set
// returns at once.
WriteFaults::WriteFaults() : released_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&lock_);
}

WriteFaults::~WriteFaults() {
  CloseHandle(released_);
  DeleteCriticalSection(&lock_);
}

bool WriteFaults::Set(const std::string& command) {
  Setting setting;
  if (!Parse(command, setting)) return false;
  EnterCriticalSection(&lock_);
  setting_ = setting;
  // Under the lock, so that a write that has just read Hang cannot miss the
  // release that follows.
  if (setting.mode == Mode::Hang || setting.mode == Mode::HangLocked) {
    ResetEvent(released_);
  } else {
    SetEvent(released_);
  }
  LeaveCriticalSection(&lock_);
  return true;
}

WriteFaults::Setting WriteFaults::Current() {
  EnterCriticalSection(&lock_);
  // Copied under the lock, so that the mode and its delay come from the same Set.
  const Setting setting = setting_;
  LeaveCriticalSection(&lock_);
  return setting;
}

// Tests and clears in one locked step, so that of two simultaneous writes only one takes the
// crash. A different mode is left as it is.
bool WriteFaults::TakeCrash(Mode mode) {
  EnterCriticalSection(&lock_);
  const bool taken = setting_.mode == mode;
  if (taken) setting_ = Setting{};
  LeaveCriticalSection(&lock_);
  return taken;
}

void WriteFaults::WaitUntilReleased() {
  // A monitor that gives up on its hung worker thread may free the library;
  // pinned, the code stays for the waiting thread until the process ends.
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     &kModuleAnchor, &self);
  // Waits without holding lock_, which Set needs to signal the event. As the event is manual
  // reset, one signal lets all waiting writes go on.
  WaitForSingleObject(released_, INFINITE);
}

std::string WriteFaults::Describe(const Setting& setting) {
  switch (setting.mode) {
    case Mode::Fail:
      return "fail";
    case Mode::Delay:
      return "delay " + std::to_string(setting.delayMs);
    case Mode::Hang:
      return "hang";
    case Mode::HangLocked:
      return "hang locked";
    case Mode::Crash:
      return "crash";
    case Mode::CrashEvent:
      return "crash-event";
    case Mode::CrashWindow:
      return "crash-window";
    case Mode::None:
      break;
  }
  return "none";
}
