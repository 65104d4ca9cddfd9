// How closely the real monitor keeps a macro's timing: 40 key actions with
// 10 ms delays played into input_target, timed by the target's clock. The
// figures are printed against their goals; only missing or misordered keys
// fail the benchmark.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "InputProfile.h"
#include "InputTarget.h"
#include "MonitorTest.h"
#include "TargetMessages.h"

namespace e2e {
namespace {

using input::ExpectedMessage;
using input::InputTarget;
using input::MacroAction;
using input::ProfileText;
using input::TargetMessage;

using Benchmark = MonitorTest;

constexpr int kMacroButton = 3;
constexpr uint16_t kDelayMs = 10;
constexpr double kRatioGoal = 1.02;
constexpr double kLatenessGoalMs = 2.0;

// A to T: key codes 0x04 to 0x17, their US-layout scan codes and virtual keys.
constexpr unsigned kLetterScanCodes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                         0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                         0x18, 0x19, 0x10, 0x13, 0x1F, 0x14};

bool IsKey(const TargetMessage& message) { return message.IsKey(); }

TEST_F(Benchmark, MacroOf40ActionsWith10msDelaysKeepsItsTiming) {
  std::vector<MacroAction> actions;
  std::vector<ExpectedMessage> expected;
  for (unsigned i = 0; i < std::size(kLetterScanCodes); ++i) {
    const uint8_t code = static_cast<uint8_t>(input::kKeyA + i);
    actions.push_back({code, input::kPress, kDelayMs});
    actions.push_back({code, input::kRelease, kDelayMs});
    expected.push_back(input::KeyDown(0x41 + i, kLetterScanCodes[i]));
    expected.push_back(input::KeyUp(0x41 + i, kLetterScanCodes[i]));
  }
  folder.WriteProfile(
      0, ProfileText().Button(kMacroButton, input::MacroButton(kMacroButton, 1, actions)).Text());
  folder.SetMousePresent(true);
  ASSERT_NE(WaitForMonitorWindow(StartMonitor()), nullptr);
  InputTarget target(folder.File("input_target.log"), "");
  std::string error;
  ASSERT_TRUE(target.WaitUntilReady(&error)) << error;
  ASSERT_TRUE(target.BringToFront());
  const POINT centre = target.Centre("keys");
  SetCursorPos(centre.x, centre.y);

  ASSERT_EQ(Vmousectl("event 0x4000 " + std::to_string(kMacroButton)), 0u);
  const std::vector<TargetMessage> keys = target.WaitForMessages(expected.size(), IsKey);
  ASSERT_TRUE(input::MessagesAre(keys, expected));

  double storedMs = 0;
  double latestMs = 0;
  size_t latestAction = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const double playedMs = static_cast<double>(keys[i].us - keys[0].us) / 1000.0;
    if (playedMs - storedMs > latestMs) {
      latestMs = playedMs - storedMs;
      latestAction = i;
    }
    storedMs += actions[i].delayMs;
  }
  const double playedMs =
      static_cast<double>(keys.back().us - keys.front().us) / 1000.0 + actions.back().delayMs;
  char report[400];
  std::snprintf(report, sizeof report,
                "[ BENCHMARK ] macro of %zu actions with %u ms delays: played in %.1f ms against "
                "%.0f ms stored, ratio %.3f (goal %.2f or less); largest lateness %.2f ms at "
                "action %zu (goal %.0f ms or less)",
                actions.size(), kDelayMs, playedMs, storedMs, playedMs / storedMs, kRatioGoal,
                latestMs, latestAction, kLatenessGoalMs);
  std::cout << report << std::endl;
  RecordProperty("ratio", std::to_string(playedMs / storedMs));
  RecordProperty("largest_lateness_ms", std::to_string(latestMs));
}

}  // namespace
}  // namespace e2e
