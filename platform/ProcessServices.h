// Process-wide services: the module path, COM and common controls, the
// clock and the debug trace channel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

class ProcessServices {
 public:
  virtual ~ProcessServices() = default;

  // GetModuleFileNameA(NULL, buffer, size); 0 when the path cannot be had.
  virtual std::size_t ModuleFileName(char* buffer, std::size_t size) = 0;
  // The command line after the program's name and the blanks that follow it.
  virtual const char* CommandTail() = 0;
  virtual void CoInitialize() = 0;
  virtual void CoUninitialize() = 0;
  virtual void InitCommonControls() = 0;
  // ExitProcess: ends every thread of the process at once, running no
  // destructor, for a process that a thread still runs in.
  virtual void EndProcess(unsigned exitCode) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(std::uint32_t ms) = 0;  // on the calling thread
  virtual std::uint64_t NowMs() = 0;
};

class Trace {
 public:
  virtual ~Trace() = default;
  virtual void Write(const char* text) = 0;  // OutputDebugStringA
};

}  // namespace plat
