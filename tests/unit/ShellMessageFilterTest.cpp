// An elevated monitor still hears the programs of a lower level that post to
// it: Explorer (its task bar's return and the tray clicks) and the companions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> messages) {
  std::sort(messages.begin(), messages.end());
  return messages;
}

// Exactly those: not the commands (a program of a lower level could end the
// monitor with its exit command), the timers or the session's end.
TEST_F(MonitorTest, TheWindowLetsThroughWhatExplorerAndTheCompanionsPost) {
  Start();
  const std::uint32_t taskbarCreated = world.windows.RegisterMessage(names::kTaskbarCreated);
  ASSERT_NE(taskbarCreated, 0u);
  EXPECT_EQ(Sorted(world.windows.AllowedFromLowerLevels(Handle())),
            Sorted({msg::kCopyData, msg::kSystray, msg::kCustomizerApplyAll,
                    msg::kCustomizerReload, msg::kCustomizerReloadAndApply,
                    msg::kCustomizerNotice, msg::kDeviceEvent, msg::kDeviceArrival,
                    taskbarCreated}));
}

}  // namespace
}  // namespace monitor_test
