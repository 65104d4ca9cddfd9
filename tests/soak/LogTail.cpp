/*
 * Tails a growing log by byte offset: Read appends newly parsed calls to a list, and Forget trims
 * its front without moving the offset, so dropped calls do not come back.
 */
#include "LogTail.h"

#include <windows.h>

#include "ExpectedUpload.h"

namespace soak {

void LogTail::Read() {
  // Sharing write access lets this open succeed while a writer still holds the log open.
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset_);
  std::string text;
  if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      text.append(buffer, read);
    }
  }
  CloseHandle(file);
  // The offset counts the unfinished tail too, since partialLine_ keeps it: after "ab\ncd" it is
  // 5, and "cd" waits for the next read.
  offset_ += text.size();
  text = partialLine_ + text;
  // A line is complete once its end of line is there.
  const std::size_t end = text.rfind('\n');
  if (end == std::string::npos) {
    partialLine_ = text;
    return;
  }
  partialLine_ = text.substr(end + 1);
  const e2e::VirtualMouseLog added = e2e::VirtualMouseLog::Parse(text.substr(0, end + 1));
  calls_.insert(calls_.end(), added.Calls().begin(), added.Calls().end());
}

void LogTail::Forget(std::size_t keep) {
  // A keep past the end empties the list.
  calls_.erase(calls_.begin(), calls_.begin() + std::min(keep, calls_.size()));
}

bool IsInjected(const e2e::DriverCall& call, const char* verb) {
  return call.name == "Inject" && !call.arguments.empty() && call.arguments[0] == verb;
}

bool IsUploadStart(const e2e::DriverCall& call) {
  // Built once, on the first call, since searches run this for call after call.
  static const e2e::Bytes start = e2e::DeviceCommand(1, 0x88, 0);
  return call.name == "SetFeature" && call.data == start;
}

}  // namespace soak
