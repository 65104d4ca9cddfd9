#include "CustomizerStandIn.h"

#include <cstdlib>
#include <sstream>

#include "../../tools/standins/Customizer.h"
#include "Names.h"
#include "Wait.h"

namespace e2e {
namespace {

// Low byte first: 0x0102 is appended as 02 01 00 00.
void AppendUint32(Bytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool CustomizerStandIn::Start() {
  process_ = std::make_unique<ChildProcess>(folder_.File(kCustomizer.program), "", folder_.Path());
  if (!process_->Started()) return false;
  // The window appears some time after the process starts. If it never does, window_ stays null
  // and later commands return false.
  return WaitFor([&] {
    window_ = FindWindowOfProcess(kCustomizer.title, process_->Id());
    return window_ != nullptr;
  });
}

bool CustomizerStandIn::Send(ULONG_PTR command, const Bytes& payload) {
  if (window_ == nullptr) return false;
  COPYDATASTRUCT data = {};
  data.dwData = command;
  data.cbData = static_cast<DWORD>(payload.size());
  data.lpData = payload.empty() ? nullptr : const_cast<unsigned char*>(payload.data());
  DWORD_PTR reply = 0;
  // Blocks until the receiver has handled the message, at most 10 s, so the payload may be a local
  // of the caller.
  if (!SendMessageTimeoutA(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                           10000, &reply)) {
    return false;
  }
  return reply == 1;
}

bool CustomizerStandIn::WriteBlock(const Bytes& block, UINT notice) {
  Bytes payload;
  AppendUint32(payload, notice);
  payload.insert(payload.end(), block.begin(), block.end());
  return Send(customizer::kCommandWriteBlock, payload);
}

bool CustomizerStandIn::WriteBytes(std::size_t offset, const Bytes& bytes, UINT notice) {
  // Bytes 0 to 3 hold the notice, 4 to 7 the offset, and the data follows from 8.
  Bytes payload;
  AppendUint32(payload, notice);
  AppendUint32(payload, static_cast<std::uint32_t>(offset));
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  return Send(customizer::kCommandWriteBytes, payload);
}

bool CustomizerStandIn::WriteInt32(std::size_t offset, std::int32_t value, UINT notice) {
  Bytes bytes(4);
  PutInt32(bytes, 0, value);
  return WriteBytes(offset, bytes, notice);
}

bool CustomizerStandIn::HoldLock() { return Send(customizer::kCommandHoldLock, {}); }

bool CustomizerStandIn::ReleaseLock() { return Send(customizer::kCommandReleaseLock, {}); }

bool CustomizerStandIn::ExitHoldingLock() {
  const bool held = Send(customizer::kCommandExitHoldingLock, {});
  // The handle is dropped whatever the reply, so further commands fail until Start is called
  // again.
  window_ = nullptr;
  return held;
}

std::vector<SectionReading> SectionReadings(const std::string& logText, unsigned message) {
  std::vector<SectionReading> readings;
  std::istringstream lines(logText);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    SectionReading reading;
    std::string tag;
    if (!(words >> reading.ms >> tag) || tag != "section") continue;
    std::string field;
    if (!(words >> reading.message >> field >> reading.value) || field != "CurrentProfile") {
      continue;
    }
    if (reading.message != message) continue;
    char* end = nullptr;
    const long value = std::strtol(reading.value.c_str(), &end, 10);
    // True only if the whole word is a number: "3" gives 3, while "locked" gives false and a
    // profile of 0, yet the reading is still listed.
    reading.read = end != reading.value.c_str() && *end == '\0';
    reading.currentProfile = static_cast<std::int32_t>(value);
    readings.push_back(reading);
  }
  return readings;
}

}  // namespace e2e
