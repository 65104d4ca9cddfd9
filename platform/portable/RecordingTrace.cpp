#include "platform/portable/RecordingTrace.h"

namespace plat {

void RecordingTrace::Write(const char* text) {
  std::string line = text != nullptr ? text : "";
  std::string shown = line;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  LogTo(log_, [&] { return "Trace " + shown; });
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> RecordingTrace::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

}  // namespace plat
