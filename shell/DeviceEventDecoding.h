// What a message of the driver library asks of the monitor: the two messages
// (an event with its class and argument, an arrival or removal) decoded into
// one action. Pure: the window thread decides from it what to do with the
// state it holds (whether the mouse is connected, the current profile).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

enum class DeviceAction {
  kNone,
  kArrival,
  kRemoval,
  kTiltLeft,
  kTiltRight,
  kSwitchProfile,   // value: the profile index, 0-4
  kButtonFunction,  // value: the button's argument; countsAsChange: a press
                    // the customizer and OSD hear of, as button `value & 0xFF`
  kRunProgram,      // value: the button, 1-15
  kOpenCustomizer,
  kSetCpi,          // value: the step, 1-8
  kSetReportRate,   // value: the report interval in ms, 1-8
  kSetSensitivity,  // value: X in the low byte, Y in the high byte
  kMedia,           // value: the media function, 32-39; option: the high byte
};

struct DeviceEvent {
  DeviceAction action = DeviceAction::kNone;
  std::uint32_t value = 0;
  std::uint32_t option = 0;
  bool countsAsChange = false;

  bool operator==(const DeviceEvent& o) const {
    return action == o.action && value == o.value && option == o.option &&
           countsAsChange == o.countsAsChange;
  }
};

// `message` is msg::kDeviceEvent (wParam: the class, lParam: the argument,
// each in its low 16 bits) or msg::kDeviceArrival (wParam 1: arrived,
// 0: removed); any other message decodes to kNone.
DeviceEvent DecodeDeviceEvent(std::uint32_t message, plat::WParam wParam, plat::LParam lParam);
