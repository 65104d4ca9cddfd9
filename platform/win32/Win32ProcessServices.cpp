// Process-wide services: the program's path and command line, COM and the
// common controls, the clock and the debug trace channel.

#include <climits>
#include <cstddef>

#include "platform/ProcessServices.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"
#include "platform/win32/Win32Platform.h"

namespace plat::win32 {
namespace {

bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// As the C runtime hands WinMain its command line: a quoted program name
// ends at its closing quote, any other at the first blank; the blanks after
// it belong to neither part.
const char* SkipProgramName(const char* line) {
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && !IsBlank(*line)) ++line;
  }
  while (IsBlank(*line)) ++line;
  return line;
}

class Win32ProcessServices final : public ProcessServices {
 public:
  std::size_t ModuleFileName(char* buffer, std::size_t size) override {
    if (size == 0) return 0;
    DWORD capacity = size > INT_MAX ? INT_MAX : static_cast<DWORD>(size);
    DWORD length = ::GetModuleFileNameA(nullptr, buffer, capacity);
    // A path that filled the buffer may have been cut: it is no path at all.
    if (length == 0 || length >= capacity) {
      buffer[0] = '\0';
      return 0;
    }
    return length;
  }

  const char* CommandTail() override { return SkipProgramName(::GetCommandLineA()); }

  void CoInitialize() override { ::CoInitialize(nullptr); }

  void CoUninitialize() override { ::CoUninitialize(); }

  void InitCommonControls() override { ::InitCommonControls(); }

  // A crash response under way on another thread ends the process itself,
  // once its dump and record are written.
  void EndProcess(unsigned exitCode) override {
    AwaitCrashResponse();
    ::ExitProcess(exitCode);
  }
};

class Win32Clock final : public Clock {
 public:
  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
  std::uint64_t NowMs() override { return ::GetTickCount64(); }
};

class Win32Trace final : public Trace {
 public:
  void Write(const char* text) override { ::OutputDebugStringA(text); }
};

}  // namespace

ProcessServices& Process() {
  static Win32ProcessServices process;
  return process;
}

Clock& SystemClock() {
  static Win32Clock clock;
  return clock;
}

Trace& DebugTrace() {
  static Win32Trace trace;
  return trace;
}

}  // namespace plat::win32
