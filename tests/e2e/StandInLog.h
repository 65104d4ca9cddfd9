// The log a companion stand-in keeps beside itself ("<name>.log"):
//   started
//   <ms> <message> <wParam> <lParam>
// one "started" per start of the program, one line per message received.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ReceivedMessage {
  unsigned long ms = 0;
  unsigned message = 0;
  unsigned long wParam = 0;
  unsigned long lParam = 0;
};

class StandInLog {
 public:
  static StandInLog Read(const std::string& path);
  static StandInLog Parse(const std::string& text);

  int StartCount() const { return starts_; }
  bool Started() const { return starts_ > 0; }
  const std::vector<ReceivedMessage>& Messages() const { return messages_; }
  std::vector<ReceivedMessage> Messages(unsigned message) const;
  bool Received(unsigned message) const { return !Messages(message).empty(); }
  const std::string& Text() const { return text_; }

 private:
  int starts_ = 0;
  std::vector<ReceivedMessage> messages_;
  std::string text_;
};

}  // namespace e2e
