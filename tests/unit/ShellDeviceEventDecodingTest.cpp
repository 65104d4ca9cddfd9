// The driver library's two messages decoded into what the monitor does,
// without a window.
#include <gtest/gtest.h>

#include "shell/DeviceEventDecoding.h"
#include "shell/Messages.h"

namespace {

// Checks DecodeDeviceEvent against a table: a row holds one message with its two parameters and
// the DeviceEvent it must decode to, and a single test walks through the rows. Many rows come in
// pairs on either side of a limit, such as buttons 15 and 16 or CPI steps 8 and 9, so a range that
// shifts by one makes a row fail.
struct DecodeCase {
  const char* what;
  std::uint32_t message;
  plat::WParam wParam;
  plat::LParam lParam;
  // Fields left out of a row take their defaults and are compared too, so {} means that the
  // message asks for nothing.
  DeviceEvent expected;
};

constexpr std::uint32_t kEvent = msg::kDeviceEvent;
constexpr std::uint32_t kArrival = msg::kDeviceArrival;
using A = DeviceAction;

// For class 0x70AB only the high byte selects the profile switch, and argument 5 becomes index 4.
// Media argument 0x0220 splits into code 0x20, which is 32, and option 2. Sensitivity differs from
// the profile class: a low byte other than zero, as in 0xC001, is refused.
const DecodeCase kDecodeCases[] = {
    {"arrival", kArrival, 1, 0, {A::kArrival}},
    {"removal", kArrival, 0, 0, {A::kRemoval}},
    {"arrival's lParam is ignored", kArrival, 1, 77, {A::kArrival}},
    {"neither arrival nor removal", kArrival, 7, 0, {}},
    {"device class with argument 1", kEvent, 0x7F00, 1, {A::kArrival}},
    {"device class with argument 2", kEvent, 0x7F00, 2, {A::kRemoval}},
    {"device class with argument 3", kEvent, 0x7F00, 3, {}},
    {"tilt left", kEvent, 0x1000, 1, {A::kTiltLeft}},
    {"tilt right", kEvent, 0x1000, 255, {A::kTiltRight}},
    {"tilt, other argument", kEvent, 0x1000, 2, {}},
    {"profile 1", kEvent, 0x7000, 1, {A::kSwitchProfile, 0}},
    {"profile 5, class low byte ignored", kEvent, 0x70AB, 5, {A::kSwitchProfile, 4}},
    {"profile 0", kEvent, 0x7000, 0, {}},
    {"profile 6", kEvent, 0x7000, 6, {}},
    {"button press, high byte 0: a change",
     kEvent,
     0x4000,
     0x0003,
     {A::kButtonFunction, 3, 0, true}},
    {"button press, high byte set", kEvent, 0x4000, 0x0103, {A::kButtonFunction, 0x103}},
    {"button press 15", kEvent, 0x4000, 15, {A::kButtonFunction, 15, 0, true}},
    {"button press 16", kEvent, 0x4000, 16, {}},
    {"button press 0", kEvent, 0x4000, 0, {}},
    {"button release", kEvent, 0x5000, 0x0201, {A::kButtonFunction, 0x201}},
    {"button release 16", kEvent, 0x5000, 16, {}},
    {"program of button 4", kEvent, 0x6004, 0, {A::kRunProgram, 4}},
    {"program, high byte set", kEvent, 0x6004, 0x0100, {}},
    {"program of button 16", kEvent, 0x6010, 0, {}},
    {"customizer", kEvent, 0xA000, 9, {A::kOpenCustomizer}},
    {"CPI step 8, class low byte ignored", kEvent, 0x0701, 8, {A::kSetCpi, 8}},
    {"CPI step 9", kEvent, 0x0700, 9, {}},
    {"report interval 1", kEvent, 0x0500, 1, {A::kSetReportRate, 1}},
    {"report interval 0", kEvent, 0x0500, 0, {}},
    {"sensitivity word", kEvent, 0xC000, 0x1405, {A::kSetSensitivity, 0x1405}},
    {"sensitivity class with low byte", kEvent, 0xC001, 0x1405, {}},
    {"media 32, option 2", kEvent, 0xF000, 0x0220, {A::kMedia, 32, 2}},
    {"media 39", kEvent, 0xF000, 39, {A::kMedia, 39}},
    {"media 40", kEvent, 0xF000, 40, {}},
    {"class only in the low 16 bits of wParam",
     kEvent,
     0x10007000,
     0x10002,
     {A::kSwitchProfile, 1}},
    {"unknown class", kEvent, 0x2000, 1, {}},
    {"another message", msg::kTimer, 0x7000, 1, {}},
};

TEST(DecodeDeviceEvent, EveryClassAndItsLimits) {
  for (const DecodeCase& c : kDecodeCases) {
    const DeviceEvent got = DecodeDeviceEvent(c.message, c.wParam, c.lParam);
    // A failed row does not stop the loop, so one run reports all the rows that differ, each with
    // its name and decoded fields.
    EXPECT_TRUE(got == c.expected)
        << c.what << ": action " << static_cast<int>(got.action) << " value " << got.value
        << " option " << got.option << " change " << got.countsAsChange;
  }
}

}  // namespace
