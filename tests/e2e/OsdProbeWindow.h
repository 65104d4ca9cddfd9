// A window of the test process with the OSD program's title, taking the OSD
// program's place (its stand-in is then kept out of the program folder) where
// a test must know what config.ini held at the moment a notice arrived: on
// every message from WM_USER up it calls the snapshot function at once, on
// the window's own thread, and records the result with the message.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace e2e {

class OsdProbeWindow {
 public:
  using Snapshot = std::function<std::string()>;
  struct Notice {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string snapshot;  // what the snapshot function returned on arrival
  };

  explicit OsdProbeWindow(Snapshot snapshot);
  ~OsdProbeWindow();
  OsdProbeWindow(const OsdProbeWindow&) = delete;
  OsdProbeWindow& operator=(const OsdProbeWindow&) = delete;

  // Whether the window exists (and is findable by its title).
  bool Created() const { return window_ != nullptr; }
  // The notices received so far with this message and wParam, in order.
  std::vector<Notice> Received(UINT message, WPARAM wParam) const;

 private:
  static DWORD WINAPI Run(void* self);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(UINT message, WPARAM wParam, LPARAM lParam);

  Snapshot snapshot_;
  HANDLE thread_ = nullptr;
  HANDLE created_ = nullptr;
  HWND window_ = nullptr;
  mutable std::mutex lock_;
  std::vector<Notice> notices_;
};

}  // namespace e2e
