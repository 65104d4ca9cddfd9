// The windows qmxprofile talks to, in-process: a test opens the monitor's,
// a customizer's and the OSD program's windows by title, and decides what the
// "monitor" does when 1224 reaches it (by default: answer 1256 at once).
// Every post is recorded; the hidden window's messages are queued.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/PeerWindows.h"
#include "platform/ProcessServices.h"

namespace cli_test {

struct PostedMessage {
  std::string to;  // the window's title
  std::uint32_t message;
  plat::WParam wParam;
  plat::LParam lParam;
};

class FakePeerWindows : public plat::PeerWindows {
 public:
  static constexpr plat::WindowHandle kHidden = 0x7000;

  // A window of another program; `folder` is its program's folder.
  plat::WindowHandle Open(const std::string& title, const std::string& folder = "") {
    const plat::WindowHandle window = next_++;
    windows_[window] = {title, folder};
    return window;
  }
  void Close(plat::WindowHandle window) { windows_.erase(window); }
  // Called on each post to the monitor's window, with the message.
  std::function<void(std::uint32_t)> onMonitorMessage = [this](std::uint32_t message) {
    if (message == 1224) Deliver(1256);
  };
  // A message to the hidden window, as the monitor posts it.
  void Deliver(std::uint32_t message) { kept_.push_back(message); }

  const std::vector<PostedMessage>& Posts() const { return posts_; }
  bool HiddenWindowOpen() const { return hiddenOpen_; }
  int HiddenWindowsOpened() const { return hiddenOpened_; }

  plat::WindowHandle Find(const char* title) override {
    if (hiddenOpen_ && title == hiddenTitle_) return kHidden;
    for (const auto& [handle, window] : windows_) {
      if (window.title == title) return handle;
    }
    return 0;
  }
  bool Exists(plat::WindowHandle window) override { return windows_.count(window) != 0; }
  bool Post(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam,
            plat::LParam lParam) override {
    auto found = windows_.find(window);
    if (found == windows_.end()) return false;
    posts_.push_back({found->second.title, message, wParam, lParam});
    if (found->second.title == "QMX Driver Monitor") onMonitorMessage(message);
    return true;
  }
  std::string ProgramFolderOf(plat::WindowHandle window) override {
    auto found = windows_.find(window);
    return found == windows_.end() ? "" : found->second.folder;
  }
  bool OpenHiddenWindow(const char* title) override {
    if (hiddenOpen_) return false;
    hiddenOpen_ = true;
    hiddenTitle_ = title;
    ++hiddenOpened_;
    return true;
  }
  void CloseHiddenWindow() override { hiddenOpen_ = false; }
  bool NextMessage(std::uint32_t ms, std::uint32_t& message) override {
    if (kept_.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return false;
    }
    message = kept_.front();
    kept_.pop_front();
    return true;
  }

 private:
  struct Window {
    std::string title, folder;
  };
  std::map<plat::WindowHandle, Window> windows_;
  plat::WindowHandle next_ = 0x100;
  std::vector<PostedMessage> posts_;
  std::deque<std::uint32_t> kept_;
  bool hiddenOpen_ = false;
  int hiddenOpened_ = 0;
  std::string hiddenTitle_;
};

// Real time, for the bounds.
class SteadyClock : public plat::Clock {
 public:
  void Sleep(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::uint64_t NowMs() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

}  // namespace cli_test
