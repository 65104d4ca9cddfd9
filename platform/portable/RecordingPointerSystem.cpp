/*
 * Each setter hands its name and arguments to Record, which logs and stores the call and says
 * whether it is to succeed. Only then does the setter change current_, so a failed call shows in
 * the record but not in the settings. The two setting-change messages are recorded the same way
 * but have no result to report. No lock is taken, so calls must not overlap across threads.
 */
#include "platform/portable/RecordingPointerSystem.h"

#include <utility>

namespace plat {

RecordingPointerSystem::RecordingPointerSystem(CallLog* log) : log_(log) {}

bool RecordingPointerSystem::SetDoubleClickTime(std::uint32_t ms) {
  if (!Record({"SetDoubleClickTime", {ms}, 1, {}})) return false;
  current_.doubleClickTime = ms;
  return true;
}

bool RecordingPointerSystem::SwapMouseButton(bool swapped) {
  if (!Record({"SwapMouseButton", {swapped ? 1 : 0}, 1, {}})) return false;
  current_.swapped = swapped;
  return true;
}

bool RecordingPointerSystem::SetMouse(const std::int32_t values[3]) {
  if (!Record({"SetMouse", {values[0], values[1], values[2]}, 3, {}})) return false;
  for (int i = 0; i < 3; ++i) current_.mouse[i] = values[i];
  return true;
}

bool RecordingPointerSystem::SetMouseSpeed(std::int32_t speed) {
  if (!Record({"SetMouseSpeed", {speed}, 1, {}})) return false;
  current_.speed = speed;
  return true;
}

bool RecordingPointerSystem::SetWheelScrollLines(std::uint32_t lines) {
  if (!Record({"SetWheelScrollLines", {lines}, 1, {}})) return false;
  current_.wheelLines = lines;
  return true;
}

bool RecordingPointerSystem::SetMouseTrails(std::uint32_t length) {
  if (!Record({"SetMouseTrails", {length}, 1, {}})) return false;
  current_.trails = length;
  return true;
}

void RecordingPointerSystem::BroadcastSettingChange(WParam wParam, const char* text) {
  // A null text is recorded as "(null)", which keeps it apart from an empty one.
  Record({"BroadcastSettingChange",
          {static_cast<std::int64_t>(wParam)},
          1,
          std::string(text != nullptr ? text : "(null)")});
}

void RecordingPointerSystem::PostSettingChange(WParam wParam) {
  Record({"PostSettingChange", {static_cast<std::int64_t>(wParam)}, 1, {}});
}

void RecordingPointerSystem::Fail(const std::string& operation) { failing_.insert(operation); }

std::vector<std::string> RecordingPointerSystem::Calls() const {
  std::vector<std::string> lines;
  lines.reserve(calls_.size());
  for (const Call& call : calls_) lines.push_back(call.Line());
  return lines;
}

std::string RecordingPointerSystem::Call::Line() const {
  std::string line = operation;
  // Prints only the slots in use; a call with one argument leaves the other two at zero.
  for (int i = 0; i < numberCount; ++i) line += " " + std::to_string(numbers[i]);
  if (text) line += " " + *text;
  return line;
}

bool RecordingPointerSystem::Record(Call call) {
  // Must come before the move below, which empties the call's text.
  LogTo(log_, [&] { return call.Line(); });
  // The empty check spares building a std::string from the name when no failure is set.
  const bool succeeds = failing_.empty() || failing_.count(call.operation) == 0;
  calls_.push_back(std::move(call));
  return succeeds;
}

}  // namespace plat
