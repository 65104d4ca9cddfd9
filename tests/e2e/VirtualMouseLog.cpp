/*
 * Turns the log's text into DriverCall records and answers searches over them. Read passes a
 * file's text to Parse, which fills calls_ and text_; after that the object is a snapshot, so a
 * caller that polls must read the log again. The searches return an index into Calls(), or -1, and
 * going on from a found index plus one gives the next match, which is how CallsInOrder works.
 */
#include "VirtualMouseLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Files.h"

namespace e2e {

// A word that is not hex becomes 0, and a value above FF keeps only its low byte.
Bytes HexBytes(const std::string& hex) {
  Bytes bytes;
  std::istringstream words(hex);
  std::string word;
  while (words >> word)
    bytes.push_back(static_cast<unsigned char>(std::strtoul(word.c_str(), nullptr, 16)));
  return bytes;
}

std::string HexText(const Bytes& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    // Room for the separating space, two digits and the terminator.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", text.empty() ? "" : " ", byte);
    text += hex;
  }
  return text;
}

std::string HexLine(const DriverCall& write) {
  std::string digits;
  for (const char c : HexText(write.data)) {
    if (c != ' ') digits += c;
  }
  return write.name + " " + digits;
}

std::string LoggedHandle(const void* handle) {
  char text[16];
  // Keeps the low 32 bits, which are the significant ones of a window handle in a 64-bit process
  // too.
  std::snprintf(text, sizeof text, "0x%08X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle)));
  return text;
}

VirtualMouseLog VirtualMouseLog::Read(const std::string& path) { return Parse(ReadFileText(path)); }

VirtualMouseLog VirtualMouseLog::Parse(const std::string& text) {
  VirtualMouseLog log;
  log.text_ = text;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    DriverCall call;
    call.line = line;
    // A line without a leading number and a name is left out of calls_, so indexes count calls,
    // not lines; text_ still has it.
    if (!(words >> call.ms >> call.name)) continue;
    std::string word;
    while (words >> word) {
      // These words are flags only directly after the name. Once an argument has been stored, the
      // same word is an argument like the others.
      if (call.arguments.empty() && word == "refused") {
        call.refused = true;
      } else if (call.arguments.empty() && word == "failed") {
        call.failed = true;
      } else {
        call.arguments.push_back(word);
      }
    }
    if (call.IsWrite()) {
      // Argument 0 is the byte count: "SetFeature 8 01 88 ..." gives data that begins with 01.
      for (std::size_t i = 1; i < call.arguments.size(); ++i) {
        call.data.push_back(
            static_cast<unsigned char>(std::strtoul(call.arguments[i].c_str(), nullptr, 16)));
      }
    }
    log.calls_.push_back(call);
  }
  return log;
}

// From must not be negative. A failed search's -1 plus one is 0, which searches from the beginning
// again.
int VirtualMouseLog::Find(const std::string& name, int from) const {
  for (int i = from; i < static_cast<int>(calls_.size()); ++i) {
    if (calls_[i].name == name) return i;
  }
  return -1;
}

int VirtualMouseLog::FindWrite(const std::string& name, const Bytes& prefix, int from) const {
  for (int i = from; i < static_cast<int>(calls_.size()); ++i) {
    const DriverCall& call = calls_[i];
    // The size is compared first so that std::equal cannot read past shorter data.
    if (call.name == name && call.data.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), call.data.begin())) {
      return i;
    }
  }
  return -1;
}

int VirtualMouseLog::FindLine(const std::string& text, int from) const {
  for (int i = from; i < static_cast<int>(calls_.size()); ++i) {
    if (calls_[i].line.find(text) != std::string::npos) return i;
  }
  return -1;
}

std::uintptr_t VirtualMouseLog::LibraryTimerCallback() const {
  const int set = FindLine("Library timer set ");
  // The name of such a line is "Library"; "timer", "set" and the address are its arguments, hence
  // the last one.
  if (set < 0 || calls_[set].arguments.empty()) return 0;
  return std::strtoul(calls_[set].arguments.back().c_str(), nullptr, 16);
}

std::size_t VirtualMouseLog::WritesBefore(int call) const {
  // Clamped at both ends: an index past the end counts every write, a negative one counts none.
  const int end = std::min(call, static_cast<int>(calls_.size()));
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.begin() + std::max(end, 0),
                                                [](const DriverCall& c) { return c.IsWrite(); }));
}

int VirtualMouseLog::LastWrite() const {
  for (int i = static_cast<int>(calls_.size()) - 1; i >= 0; --i) {
    if (calls_[i].IsWrite()) return i;
  }
  return -1;
}

// Returns copies, so the result outlives a temporary log.
std::vector<DriverCall> VirtualMouseLog::Writes() const {
  std::vector<DriverCall> writes;
  for (const DriverCall& call : calls_) {
    if (call.IsWrite()) writes.push_back(call);
  }
  return writes;
}

::testing::AssertionResult CallsInOrder(const VirtualMouseLog& log,
                                        const std::vector<std::string>& names) {
  int from = 0;
  for (const std::string& name : names) {
    const int found = log.Find(name, from);
    if (found < 0) {
      return ::testing::AssertionFailure()
             << name << " missing" << (from > 0 ? " after " + log.Calls()[from - 1].line : "")
             << "\nvmouse.log:\n"
             << log.Text();
    }
    // Moves past the match, so a name listed twice needs two calls.
    from = found + 1;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
