#include "platform/portable/RecordingPointerSystem.h"

namespace plat {

RecordingPointerSystem::RecordingPointerSystem(CallLog* log) : log_(log) {}

bool RecordingPointerSystem::SetDoubleClickTime(std::uint32_t ms) {
  if (!Record("SetDoubleClickTime", std::to_string(ms))) return false;
  current_.doubleClickTime = ms;
  return true;
}

bool RecordingPointerSystem::SwapMouseButton(bool swapped) {
  if (!Record("SwapMouseButton", swapped ? "1" : "0")) return false;
  current_.swapped = swapped;
  return true;
}

bool RecordingPointerSystem::SetMouse(const std::int32_t values[3]) {
  const std::string arguments =
      std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]);
  if (!Record("SetMouse", arguments)) return false;
  for (int i = 0; i < 3; ++i) current_.mouse[i] = values[i];
  return true;
}

bool RecordingPointerSystem::SetMouseSpeed(std::int32_t speed) {
  if (!Record("SetMouseSpeed", std::to_string(speed))) return false;
  current_.speed = speed;
  return true;
}

bool RecordingPointerSystem::SetWheelScrollLines(std::uint32_t lines) {
  if (!Record("SetWheelScrollLines", std::to_string(lines))) return false;
  current_.wheelLines = lines;
  return true;
}

bool RecordingPointerSystem::SetMouseTrails(std::uint32_t length) {
  if (!Record("SetMouseTrails", std::to_string(length))) return false;
  current_.trails = length;
  return true;
}

void RecordingPointerSystem::BroadcastSettingChange(WParam wParam, const char* text) {
  Record("BroadcastSettingChange", std::to_string(wParam) + " " + (text ? text : "(null)"));
}

void RecordingPointerSystem::PostSettingChange(WParam wParam) {
  Record("PostSettingChange", std::to_string(wParam));
}

void RecordingPointerSystem::Fail(const std::string& operation) { failing_.insert(operation); }

bool RecordingPointerSystem::Record(const std::string& operation, const std::string& arguments) {
  const std::string line = operation + " " + arguments;
  calls_.push_back(line);
  LogTo(log_, [&] { return line; });
  return failing_.count(operation) == 0;
}

}  // namespace plat
