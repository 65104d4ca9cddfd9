// Process-wide services of the portable backend: a test sets the program
// file's path and the command tail; COM and common-controls initialisation
// are counted so that a test can check they balance.
//
// Log lines, one per call:
//   ModuleFileName
//   CommandTail
//   CoInitialize
//   CoUninitialize
//   InitCommonControls
//   EndProcess <exitCode>     (returns: the test goes on)
//
// Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/ProcessServices.h"
#include "platform/portable/CallLog.h"

namespace plat {

class PortableProcessServices : public ProcessServices {
 public:
  explicit PortableProcessServices(CallLog* log = nullptr) : log_(log) {}

  // As GetModuleFileNameA: 0 (and the empty text) while no path is set; a
  // path that does not fit is cut to size - 1 characters, terminated, and
  // the result is size.
  std::size_t ModuleFileName(char* buffer, std::size_t size) override;
  const char* CommandTail() override;  // valid until the tail is set again
  void CoInitialize() override;
  void CoUninitialize() override;
  void InitCommonControls() override;
  void EndProcess(unsigned exitCode) override;

  // Test hooks.
  void SetModuleFileName(const std::string& path);
  void SetCommandTail(const std::string& tail);
  int CoInitializeCalls() const;
  int CoUninitializeCalls() const;
  int InitCommonControlsCalls() const;

 private:
  CallLog* log_;
  mutable std::mutex mutex_;
  std::string moduleFileName_;
  std::string commandTail_;
  int coInitializeCalls_ = 0;
  int coUninitializeCalls_ = 0;
  int initCommonControlsCalls_ = 0;
};

}  // namespace plat
