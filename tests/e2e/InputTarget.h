// input_target.exe (beside this program), the window that the monitor's
// synthetic input and window messages are aimed at, and its log: the roles
// and rectangles of its windows and every message it records (see
// tools/input_target). Ended by the destructor.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Processes.h"

namespace e2e {
namespace input {

struct TargetMessage {
  unsigned long long us = 0;  // QueryPerformanceCounter, microseconds
  unsigned message = 0;
  std::string role;
  unsigned long wParam = 0;
  unsigned long lParam = 0;
  POINT point = {};

  unsigned ScanCode() const { return (lParam >> 16) & 0xFF; }
  bool IsKey() const;
  bool IsButton() const;
};

struct TargetWindow {
  HWND handle = nullptr;
  RECT rect = {};  // screen coordinates
};

using MessageFilter = std::function<bool(const TargetMessage&)>;

class InputTarget {
 public:
  // Starts the program with its log at logPath and these options
  // ("--tilt", "--winamp").
  InputTarget(const std::string& logPath, const std::string& options);
  ~InputTarget();

  // Waits for the "ready" line; false with the reason when it does not come.
  bool WaitUntilReady(std::string* error);
  // Makes the keyboard window the foreground window; false when it does not
  // become it within the bound.
  bool BringToFront();
  // Returns once the target has taken in every pointer report that the
  // window system had for it, so that none of them can move the pointer
  // later (tools/input_target/TargetCommands.h); false when it does not answer.
  bool CatchUpWithPointer();

  // The window with this role; a null handle when the target has none.
  TargetWindow Window(const std::string& role) const;
  POINT Centre(const std::string& role) const;

  std::vector<TargetMessage> Messages(const MessageFilter& filter = nullptr) const;
  // The messages that pass the filter once there are at least count of them,
  // or those there are when the bound runs out.
  std::vector<TargetMessage> WaitForMessages(size_t count, const MessageFilter& filter = nullptr,
                                             DWORD timeoutMs = 5000) const;
  // The messages after the first seen ones that pass the filter, once there
  // are count of them and nothing more has come for a while: anything beyond
  // the expected ones would follow within a delay or two.
  std::vector<TargetMessage> NewMessagesOnceSettled(size_t seen, size_t count,
                                                    const MessageFilter& filter = nullptr) const;
  std::string LogText() const;

 private:
  std::string logPath_;
  std::unique_ptr<ChildProcess> process_;
  std::vector<std::pair<std::string, TargetWindow>> windows_;
};

std::vector<TargetMessage> ParseTargetMessages(const std::string& logText);

}  // namespace input
}  // namespace e2e
