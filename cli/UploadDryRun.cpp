#include "cli/UploadDryRun.h"

#include <atomic>
#include <cstdio>

#include "device/DeviceCommand.h"
#include "device/DeviceLink.h"
#include "device/SettingsUpload.h"
#include "platform/ProcessServices.h"

namespace {

// Stores each write instead of sending it, with a flag for which of the two calls made it.
class RecordingLink : public DeviceLink {
 public:
  int SetFeature(const std::uint8_t* buffer, int length) override {
    return Record(true, buffer, length);
  }
  int WriteUSB(const std::uint8_t* buffer, int length) override {
    return Record(false, buffer, length);
  }
  std::vector<DeviceWrite> writes;

 private:
  int Record(bool setFeature, const std::uint8_t* buffer, int length) {
    // The bytes are copied, so the record does not depend on the caller's buffer after the call.
    writes.push_back({setFeature, std::vector<std::uint8_t>(buffer, buffer + length)});
    // The same result for every write, so the uploader sees no difference between one and the
    // next.
    return 1;
  }
};

// Sleeping only moves the time forward: after Sleep(10) and Sleep(5), NowMs gives 15. Waits take
// no real time, yet code that compares times still sees them pass.
class NoWaitClock : public plat::Clock {
 public:
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  std::uint64_t NowMs() override { return now_; }

 private:
  std::uint64_t now_ = 0;
};

// Stops at count or at the end of the bytes, whichever comes first, so a short write is fine. The
// separator goes between pairs only.
std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t count, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < count && i < bytes.size(); ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i > 0) text += separator;
    text += pair;
  }
  return text;
}

// Null for an unlisted code, which DecodedCommand then shows by its number.
const char* CommandName(std::uint8_t code) {
  switch (code) {
    case kCommandStartUpload:
      return "start";
    case kCommandActiveProfile:
      return "active profile";
    case kCommandReportRate:
      return "report rate";
    case kCommandCpiLevel:
      return "CPI level";
    case kCommandSettingsBlock:
      return "settings block";
    case kCommandButtonTable:
      return "button table";
    case kCommandMacroBlock:
      return "macro";
    default:
      return nullptr;
  }
}

// Byte 0 is the command; the codes with a detail also need bytes 1 and 2.
std::string DecodedCommand(const std::vector<std::uint8_t>& data) {
  const std::uint8_t code = data[0];
  char text[96];
  const char* name = CommandName(code);
  const std::string label = name != nullptr ? name : "command " + std::to_string(code);
  std::string detail;
  switch (code) {
    case kCommandActiveProfile:
      detail = "profile " + std::to_string(data[1]);
      break;
    case kCommandReportRate:
      detail = "profile " + std::to_string(data[1]) + ": every " + std::to_string(data[2]) + " ms";
      break;
    case kCommandCpiLevel:
      detail = "profile " + std::to_string(data[1]) + ": level " + std::to_string(data[2]);
      break;
    case kCommandSettingsBlock:
    case kCommandButtonTable:
      detail =
          "profile " + std::to_string(data[1]) + ", " + std::to_string(data[2]) + " bytes follow";
      break;
    case kCommandMacroBlock:
      detail =
          "number " + std::to_string(data[1]) + ", " + std::to_string(data[2]) + " bytes follow";
      break;
    default:
      break;
  }
  // All bytes together, the checksum included, must come to 0xFF modulo 256. If the others add up
  // to 9, the checksum has to be 246, as 9 + 246 = 255.
  unsigned sum = 0;
  for (const std::uint8_t byte : data) sum += byte;
  const char* checksum = sum % 256 == 0xFF ? "" : "  (bad checksum)";
  std::snprintf(text, sizeof text, "%-14s %s%s", label.c_str(), detail.c_str(), checksum);
  // The padding after the label would leave blanks at the end when there is no detail, as for
  // "start".
  std::string line = text;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

std::vector<DeviceWrite> DryRunUploadAll(const ProfileData& block) {
  RecordingLink link;
  NoWaitClock clock;
  // Stays 0 for the whole run, so the uploader never sees a changed stop value.
  const std::atomic<std::int32_t> neverStop{0};
  SettingsUploader uploader(link, clock, neverStop);
  uploader.UploadAll(block, 1);
  return link.writes;
}

std::string HexLine(const DeviceWrite& write) {
  return std::string(write.setFeature ? "SetFeature " : "WriteUSB ") +
         Hex(write.bytes, write.bytes.size(), "");
}

std::string DecodedLine(const DeviceWrite& write) {
  // Only SetFeature writes are read as commands; the rest are shown as data, with their full
  // length but just the first 12 bytes.
  if (write.setFeature && !write.bytes.empty()) return DecodedCommand(write.bytes);
  return "  data, " + std::to_string(write.bytes.size()) + " bytes: " + Hex(write.bytes, 12, " ") +
         " ...";
}
