// One ordered record of what the portable backend's fakes were asked to do,
// shared by all of them so that a test can check the order across areas.
#pragma once

#include <mutex>
#include <string>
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

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Adds the line when there is a log; every fake takes its log as optional.
inline void LogTo(CallLog* log, std::string line) {
  if (log != nullptr) log->Add(std::move(line));
}

}  // namespace plat
