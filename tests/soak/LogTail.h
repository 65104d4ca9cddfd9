// vmouse.log read as it grows: each read parses only the lines added since
// the last one, so that a soak of thousands of cycles does not parse its
// whole log again on every poll.
#pragma once

#include <string>
#include <vector>

#include "VirtualMouseLog.h"

namespace soak {

class LogTail {
 public:
  explicit LogTail(std::string path) : path_(std::move(path)) {}

  // Adds the complete lines written since the last read.
  void Read();
  const std::vector<e2e::DriverCall>& Calls() const { return calls_; }
  // Drops the calls before index `keep`; later indices move down by it.
  void Forget(std::size_t keep);
  // Index of the first call at or after from that satisfies the condition,
  // or -1.
  template <typename Condition>
  int Find(Condition condition, std::size_t from = 0) const {
    for (std::size_t i = from; i < calls_.size(); ++i) {
      if (condition(calls_[i])) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::string path_;
  unsigned long long offset_ = 0;
  std::string partialLine_;
  std::vector<e2e::DriverCall> calls_;
};

// "Inject <verb> ...": a command of the controller, as the virtual mouse
// logged it.
bool IsInjected(const e2e::DriverCall& call, const char* verb);
// SetFeature with the first command of every upload.
bool IsUploadStart(const e2e::DriverCall& call);

}  // namespace soak
