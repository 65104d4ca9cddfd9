// The start of a monitor that a crashed one started: it goes on only once
// the crashed process has ended and the names that the start-up rule checks
// are free. A customizer asked to close that keeps the shared block's lock
// would make the start refuse its window; this monitor then ends, and the
// restart record says why.
#include <cstdlib>

#include "platform/win32/Win32CrashFiles.h"
#include "platform/win32/Win32Platform.h"

namespace plat {
namespace {

constexpr DWORD kCrashedProcessBoundMs = 10000;
constexpr DWORD kInstanceNameBoundMs = 5000;
constexpr DWORD kSharedLockBoundMs = 5000;
constexpr DWORD kPollMs = 20;

bool MutexNameExists(const char* name) {
  HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (mutex == nullptr) return ::GetLastError() != ERROR_FILE_NOT_FOUND;
  ::CloseHandle(mutex);
  return true;
}

bool WaitUntilNameIsGone(const char* name, DWORD boundMs) {
  const ULONGLONG end = ::GetTickCount64() + boundMs;
  while (MutexNameExists(name)) {
    if (::GetTickCount64() >= end) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

}  // namespace

bool TakeOverFromCrashedMonitor(const char* instanceMutex, const char* sharedLock) {
  char text[16] = {};
  const DWORD length = ::GetEnvironmentVariableA(win32::kRestartedAfterVariable, text, sizeof text);
  if (length == 0 || length >= sizeof text) return true;
  // Not for the programs this monitor starts.
  ::SetEnvironmentVariableA(win32::kRestartedAfterVariable, nullptr);

  const DWORD crashedId = std::strtoul(text, nullptr, 10);
  if (HANDLE crashed = ::OpenProcess(SYNCHRONIZE, FALSE, crashedId)) {
    ::WaitForSingleObject(crashed, kCrashedProcessBoundMs);
    ::CloseHandle(crashed);
  }
  // A name still there after its bound is left to the start-up rule.
  WaitUntilNameIsGone(instanceMutex, kInstanceNameBoundMs);
  if (WaitUntilNameIsGone(sharedLock, kSharedLockBoundMs)) return true;

  win32::CrashFiles files;
  if (files.Resolve()) {
    files.WriteRestartRecord(files.ReadRestartRecord(), win32::SecondsSince1970(),
                             crash::outcome::kLockKept);
  }
  return false;
}

}  // namespace plat
