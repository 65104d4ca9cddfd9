// One ordered record of what the portable backend's fakes were asked to do,
// shared by all of them so that a test can check the order across areas.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class CallLog {
 public:
  void Add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

  // While off, the fakes add nothing and do not even build their lines: a
  // caller that reads none of them (a fuzz target driving thousands of
  // calls) pays nothing for the log. On from the start.
  void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
  bool Recording() const { return recording_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::atomic<bool> recording_{true};
};

// Adds the line that makeLine returns when there is a log and it records;
// every fake takes its log as optional.
template <typename MakeLine>
void LogTo(CallLog* log, MakeLine&& makeLine) {
  if (log != nullptr && log->Recording()) log->Add(std::forward<MakeLine>(makeLine)());
}

}  // namespace plat
