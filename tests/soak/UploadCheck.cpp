#include "UploadCheck.h"

#include <algorithm>

namespace soak {
namespace {

// The commands after which UploadAll checks for a stop request.
bool ChecksAfter(const e2e::ExpectedCommand& command) {
  const unsigned code = command.command.empty() ? 0 : command.command[0];
  return code == 3 || code == 4 || code == 12 || code == 13;
}

}  // namespace

ExpectedWrites::ExpectedWrites(const std::vector<e2e::ExpectedCommand>& stream) {
  for (const e2e::ExpectedCommand& command : stream) {
    writes_.push_back({"SetFeature", command.command, command.what});
    for (const e2e::Bytes& packet : command.packets)
      writes_.push_back({"WriteUSB", packet, command.what});
    if (ChecksAfter(command)) stopChecks_.push_back(writes_.size());
  }
  stopChecks_.push_back(writes_.size());
}

bool ExpectedWrites::IsStopCheck(std::size_t writes) const {
  return std::binary_search(stopChecks_.begin(), stopChecks_.end(), writes);
}

std::size_t ExpectedWrites::StopChecksBetween(std::size_t from, std::size_t to) const {
  return static_cast<std::size_t>(
      std::count_if(stopChecks_.begin(), stopChecks_.end(),
                    [&](std::size_t at) { return at > from && at < to; }));
}

std::string ExpectedWrites::Difference(const std::vector<e2e::DriverCall>& writes) const {
  if (writes.size() > writes_.size()) {
    return "the upload has " + std::to_string(writes.size()) + " writes, the stream " +
           std::to_string(writes_.size()) + ": " + writes[writes_.size()].line;
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const Write& expected = writes_[i];
    const e2e::DriverCall& got = writes[i];
    if (got.name != expected.name || got.data != expected.data || got.failed) {
      return "write " + std::to_string(i) + " (" + expected.what + "): expected " + expected.name +
             " " + e2e::HexText(expected.data) + ", got " + got.line;
    }
  }
  return "";
}

}  // namespace soak
