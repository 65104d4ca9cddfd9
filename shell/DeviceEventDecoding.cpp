/*
 * Turns the two device messages into one DeviceEvent. Both are first brought to a 32-bit code with
 * a class in the high half and an argument in the low half, so a single decoder serves them. A
 * known class with an argument outside its range gives the same empty event as an unknown class.
 */
#include "shell/DeviceEventDecoding.h"

#include "shell/Messages.h"

namespace {

// The high half is kClassDevice, and the low half is the argument DecodeCode tests: 1 arrival, 2
// removal. kNeitherCode carries 0 and so decodes to the empty event.
constexpr std::uint32_t kArrivalCode = 0x7F000001u;
constexpr std::uint32_t kRemovalCode = 0x7F000002u;
constexpr std::uint32_t kNeitherCode = 0x7F000000u;
constexpr std::uint32_t kClassDevice = 0x7F00;
constexpr std::uint32_t kClassTilt = 0x1000;
constexpr std::uint32_t kGroupProfile = 0x7000;
constexpr std::uint32_t kClassButtonPress = 0x4000;
constexpr std::uint32_t kClassButton = 0x5000;
constexpr std::uint32_t kGroupProgram = 0x6000;
constexpr std::uint32_t kClassCustomizer = 0xA000;
constexpr std::uint32_t kGroupCpi = 0x0700;
constexpr std::uint32_t kGroupReportRate = 0x0500;
constexpr std::uint32_t kClassSensitivity = 0xC000;
constexpr std::uint32_t kClassMedia = 0xF000;

bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

// Both messages become one event code: the class in the high half, the
// argument in the low half.
DeviceEvent DecodeCode(std::uint32_t code) {
  const std::uint32_t eventClass = code >> 16;
  const std::uint32_t argument = code & 0xFFFFu;
  const std::uint32_t low = argument & 0xFFu;
  const std::uint32_t high = (argument >> 8) & 0xFFu;
  // Drops the low byte of the class, so 0x7000 to 0x70FF all count as kGroupProfile, while 0x7F00
  // does not.
  const std::uint32_t group = eventClass & 0xFF00u;

  if (eventClass == kClassDevice) {
    if (argument == 1) return {DeviceAction::kArrival};
    if (argument == 2) return {DeviceAction::kRemoval};
  } else if (eventClass == kClassTilt) {
    if (argument == 1) return {DeviceAction::kTiltLeft};
    if (argument == 255) return {DeviceAction::kTiltRight};
  } else if (group == kGroupProfile) {
    // The argument counts from 1 and profiles from 0: argument 5 selects profile 4.
    if (InRange(argument, 1, 5)) return {DeviceAction::kSwitchProfile, argument - 1};
  } else if (eventClass == kClassButtonPress) {
    // The range test looks at the low byte only, but the whole argument is passed on. The last
    // value is true for 0x0003 and false for 0x0103.
    if (InRange(low, 1, 15)) return {DeviceAction::kButtonFunction, argument, 0, high == 0};
  } else if (eventClass == kClassButton) {
    if (InRange(low, 1, 15)) return {DeviceAction::kButtonFunction, argument};
  } else if (group == kGroupProgram) {
    // Here the button sits in the class, not the argument: class 0x6003 means button 3.
    const std::uint32_t button = eventClass & 0xFFu;
    if (InRange(button, 1, 15) && high == 0) return {DeviceAction::kRunProgram, button};
  } else if (eventClass == kClassCustomizer) {
    return {DeviceAction::kOpenCustomizer};
  } else if (group == kGroupCpi) {
    if (InRange(argument, 1, 8)) return {DeviceAction::kSetCpi, argument};
  } else if (group == kGroupReportRate) {
    if (InRange(argument, 1, 8)) return {DeviceAction::kSetReportRate, argument};
  } else if (eventClass == kClassSensitivity) {
    return {DeviceAction::kSetSensitivity, argument};
  } else if (eventClass == kClassMedia) {
    if (InRange(low, 32, 39)) return {DeviceAction::kMedia, low, high};
  }
  return {};
}

}  // namespace

DeviceEvent DecodeDeviceEvent(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == msg::kDeviceEvent) {
    // Bits above the low 16 of either parameter are dropped. wParam 0x0700 with lParam 3 gives
    // 0x07000003, which decodes to kSetCpi with 3.
    return DecodeCode((static_cast<std::uint32_t>(wParam & 0xFFFFu) << 16) |
                      (static_cast<std::uint32_t>(lParam) & 0xFFFFu));
  }
  if (message == msg::kDeviceArrival) {
    return DecodeCode(wParam == 1 ? kArrivalCode : wParam == 0 ? kRemovalCode : kNeitherCode);
  }
  return {};
}
