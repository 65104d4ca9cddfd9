#include "StandInLog.h"

#include <sstream>

#include "Files.h"

namespace e2e {

StandInLog StandInLog::Read(const std::string& path) { return Parse(ReadFileText(path)); }

StandInLog StandInLog::Parse(const std::string& text) {
  StandInLog log;
  log.text_ = text;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Without this, "started\r" would not count as a start.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "started") {
      ++log.starts_;
      continue;
    }
    std::istringstream words(line);
    ReceivedMessage received;
    // All four numbers must parse: "120 16 0 0" is kept, while "120 16" is skipped.
    if (words >> received.ms >> received.message >> received.wParam >> received.lParam) {
      log.messages_.push_back(received);
    }
  }
  return log;
}

std::vector<ReceivedMessage> StandInLog::Messages(unsigned message) const {
  std::vector<ReceivedMessage> matching;
  for (const ReceivedMessage& received : messages_) {
    if (received.message == message) matching.push_back(received);
  }
  return matching;
}

}  // namespace e2e
