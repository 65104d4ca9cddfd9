/*
 * Hands each text to the log without its final newline, then stores it unaltered; logging comes
 * first because storing moves the text away.
 */
#include "platform/portable/RecordingTrace.h"

namespace plat {

void RecordingTrace::Write(const char* text) {
  std::string line = text != nullptr ? text : "";
  LogTo(log_, [&] {
    const bool newline = !line.empty() && line.back() == '\n';
    return "Trace " + line.substr(0, line.size() - (newline ? 1 : 0));
  });
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> RecordingTrace::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

}  // namespace plat
