// One upload as the virtual mouse logged it, checked against the stream that
// UploadAll must send (ExpectedUpload): byte for byte in order, and, when it
// was cut short, that it ended where UploadAll checks for a stop request.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ExpectedUpload.h"

namespace soak {

class ExpectedWrites {
 public:
  explicit ExpectedWrites(const std::vector<e2e::ExpectedCommand>& stream);

  std::size_t Count() const { return writes_.size(); }
  // Write counts after which UploadAll checks for a stop: after each report
  // rate, CPI level, settings block and button table command (a profile's
  // macros go without one), and at the end.
  const std::vector<std::size_t>& StopChecks() const { return stopChecks_; }
  bool IsStopCheck(std::size_t writes) const;
  // How many stop checks lie after `from` writes and before `to` writes.
  std::size_t StopChecksBetween(std::size_t from, std::size_t to) const;

  // Empty when the writes are the first writes.size() of the stream, none
  // failed; otherwise the first difference.
  std::string Difference(const std::vector<e2e::DriverCall>& writes) const;

 private:
  struct Write {
    std::string name;
    e2e::Bytes data;
    std::string what;
  };
  std::vector<Write> writes_;
  std::vector<std::size_t> stopChecks_;
};

}  // namespace soak
