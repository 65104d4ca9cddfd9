// The process's filter of unhandled exceptions, on every thread (the driver
// library's calls and its own threads included). It releases what the
// program holds and removes its tray icon through the program's responder,
// writes a minidump, starts a fresh monitor unless shutdown has begun or the
// restarts ran out, records the outcome beside the dumps and ends the
// process. Nothing is shown to the user.
//
// Everything the filter needs is prepared when it is installed (the dump
// folder's path, dbghelp, the program's path); its own code allocates
// nothing. The calls it makes into the system (the dump, the new process)
// may still use the heap: a crash that broke the heap can make them fail,
// and a fault inside the filter ends the process at once.
#include <exception>

#include "platform/CrashHandling.h"
#include "platform/win32/Win32Backends.h"
#include "platform/win32/Win32CrashFiles.h"
#include "platform/win32/Win32Platform.h"

namespace plat::win32 {
namespace {

// How long a second faulting thread waits for the first one's response to
// end the process, before it ends it itself.
constexpr DWORD kResponseBoundMs = 30000;
// A C++ exception that nothing caught (std::terminate), raised as a system
// exception so that it takes the same way.
constexpr DWORD kUncaughtCppException = 0xE0514D58;  // 'QMX'

struct FilterState {
  CrashFiles files;
  decltype(&::MiniDumpWriteDump) writeDump = nullptr;
  char programPath[MAX_PATH] = {};
  char commandLine[MAX_PATH + 2] = {};
  char customizerTitle[MAX_PATH] = {};
  CrashResponder* volatile responder = nullptr;
  volatile LONG shutdownBegun = 0;
  volatile LONG respondingThread = 0;
};

FilterState g_state;

void CopyText(const char* from, char* to, std::size_t size) {
  std::size_t length = 0;
  for (; from[length] != '\0' && length + 1 < size; ++length) to[length] = from[length];
  to[length] = '\0';
}

// The customizer keeps the shared block's lock alive, which would keep the
// new monitor from creating its window: it is asked to close, as a removal
// of the mouse does.
void CloseCustomizer() {
  if (g_state.customizerTitle[0] == '\0') return;
  HWND customizer = ::FindWindowA(nullptr, g_state.customizerTitle);
  if (customizer != nullptr) ::PostMessageA(customizer, WM_CLOSE, 0, 0);
}

bool StartSuccessor() {
  if (g_state.programPath[0] == '\0') return false;
  char processId[16];
  if (crash::FormatDecimal(::GetCurrentProcessId(), processId, sizeof processId) == 0) return false;
  // Inherited by the new monitor only, which waits for this one to end.
  if (!::SetEnvironmentVariableA(kRestartedAfterVariable, processId)) return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessA(g_state.programPath, g_state.commandLine, nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return true;
}

void Respond(EXCEPTION_POINTERS* exception) {
  CrashResponder* responder = g_state.responder;
  if (responder != nullptr) {
    responder->CrashReleaseHeldInput();
    responder->CrashRemoveTrayIcon();
  }
  g_state.files.WriteDump(g_state.writeDump, exception);
  g_state.files.PruneDumps();

  crash::RestartHistory history = g_state.files.ReadRestartRecord();
  const std::uint64_t now = SecondsSince1970();
  const char* outcome;
  if (g_state.shutdownBegun != 0) {
    outcome = crash::outcome::kDuringShutdown;
  } else if (!crash::TakeRestart(history, now)) {
    outcome = crash::outcome::kLimitReached;
  } else {
    CloseCustomizer();
    outcome = StartSuccessor() ? crash::outcome::kRestarted : crash::outcome::kStartFailed;
  }
  g_state.files.WriteRestartRecord(history, now, outcome);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                         ? exception->ExceptionRecord->ExceptionCode
                         : kUncaughtCppException;
  const LONG self = static_cast<LONG>(::GetCurrentThreadId());
  const LONG owner = ::InterlockedCompareExchange(&g_state.respondingThread, self, 0);
  if (owner == self) ::TerminateProcess(::GetCurrentProcess(), code);  // the response faulted
  if (owner != 0) {
    // Another thread is responding, and ends the process when it is done.
    ::Sleep(kResponseBoundMs);
    ::TerminateProcess(::GetCurrentProcess(), code);
  }
  Respond(exception);
  ::TerminateProcess(::GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void RaiseUncaughtCppException() {
  ::RaiseException(kUncaughtCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  ::TerminateProcess(::GetCurrentProcess(), kUncaughtCppException);
  for (;;) ::Sleep(INFINITE);
}

class Win32CrashHandling final : public CrashHandling {
 public:
  void SetResponder(CrashResponder* responder) override {
    ::InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_state.responder),
                                 responder);
  }
  void ShutdownBegun() override { ::InterlockedExchange(&g_state.shutdownBegun, 1); }
};

}  // namespace

CrashHandling& CrashResponse() {
  static Win32CrashHandling handling;
  return handling;
}

}  // namespace plat::win32

namespace plat {

void InstallCrashFilter(const char* customizerTitle) {
  using win32::g_state;
  g_state.files.Resolve();
  char system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  if (length > 0 && length + sizeof "\\dbghelp.dll" <= MAX_PATH) {
    char path[MAX_PATH];
    win32::CopyText(system, path, sizeof path);
    win32::CopyText("\\dbghelp.dll", path + length, sizeof path - length);
    if (HMODULE dbghelp = ::LoadLibraryA(path)) {
      g_state.writeDump = reinterpret_cast<decltype(&::MiniDumpWriteDump)>(
          reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    }
  }
  const DWORD pathLength = ::GetModuleFileNameA(nullptr, g_state.programPath, MAX_PATH);
  if (pathLength == 0 || pathLength >= MAX_PATH) {
    g_state.programPath[0] = '\0';
  } else {
    // The new monitor gets no command tail: the customizer is not opened.
    g_state.commandLine[0] = '"';
    win32::CopyText(g_state.programPath, g_state.commandLine + 1, MAX_PATH);
    g_state.commandLine[pathLength + 1] = '"';
    g_state.commandLine[pathLength + 2] = '\0';
  }
  win32::CopyText(customizerTitle, g_state.customizerTitle, sizeof g_state.customizerTitle);
  std::set_terminate(&win32::RaiseUncaughtCppException);
  ::SetUnhandledExceptionFilter(&win32::OnUnhandledException);
}

void AwaitCrashResponse() {
  const LONG owner = win32::g_state.respondingThread;
  if (owner != 0 && owner != static_cast<LONG>(::GetCurrentThreadId())) {
    ::Sleep(win32::kResponseBoundMs);
  }
}

}  // namespace plat
