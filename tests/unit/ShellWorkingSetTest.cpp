// The working set on the portable fakes alone: what a change the mouse
// reports writes to the current profile.
#include <gtest/gtest.h>

#include "platform/portable/PortablePlatform.h"
#include "shell/WorkingSet.h"

namespace {

// The last four fields hold the whole expected state and not just the changed part, so a case also
// shows that the other settings kept their starting values. The field before them is the expected
// return value of ApplyMouseChange.
struct ChangeCase {
  const char* what;
  DeviceAction change;
  std::uint32_t value;
  bool changed;
  std::int32_t cpiStep, sensitivityX, sensitivityY, pollingRate;  // afterwards
};

// Before each case: CpiStep 2, sensitivity 10/10, PollingRate 1.
const ChangeCase kChangeCases[] = {
    {"CPI step 1", DeviceAction::kSetCpi, 1, true, 0, 10, 10, 1},
    {"CPI step 8", DeviceAction::kSetCpi, 8, true, 7, 10, 10, 1},
    {"CPI step 9", DeviceAction::kSetCpi, 9, false, 2, 10, 10, 1},
    {"sensitivity X 1, Y 20", DeviceAction::kSetSensitivity, 0x1401, true, 2, 1, 20, 1},
    {"sensitivity X only", DeviceAction::kSetSensitivity, 0x1505, true, 2, 5, 10, 1},
    {"sensitivity neither", DeviceAction::kSetSensitivity, 0x1500, false, 2, 10, 10, 1},
    {"report interval 8 ms", DeviceAction::kSetReportRate, 8, true, 2, 10, 10, 0},
    {"report interval 1 ms", DeviceAction::kSetReportRate, 1, true, 2, 10, 10, 3},
    {"report interval 3 ms: no code, still a change", DeviceAction::kSetReportRate, 3, true, 2, 10,
     10, 1},
    {"report interval 9 ms", DeviceAction::kSetReportRate, 9, false, 2, 10, 10, 1},
    {"button press 15", DeviceAction::kButtonFunction, 15, true, 2, 10, 10, 1},
    {"button press 16", DeviceAction::kButtonFunction, 16, false, 2, 10, 10, 1},
    {"not a change", DeviceAction::kTiltLeft, 1, false, 2, 10, 10, 1},
};

// CPI values count from 1 and are stored from 0: 8 becomes step 7, and 9 is refused. A sensitivity
// value packs X in the low byte and Y in the next one: 0x1401 gives X 1 and Y 20, while the Y of
// 21 in 0x1505 is out of range and leaves the old 10. One usable half is enough for a return of
// true.
TEST(WorkingSet, ChangesFromTheMouseWriteTheCurrentProfile) {
  for (const ChangeCase& c : kChangeCases) {
    plat::PortablePlatform world;
    WorkingSet working(world.sync, world.ini, world.registry, world.pointer);
    working.SetCurrent(1);
    // The starting values, as the mouse would set them.
    ASSERT_TRUE(working.ApplyMouseChange(DeviceAction::kSetCpi, 3));
    // Both bytes are 0x0A, hence 10/10; the interval of 4 ms below is stored as code 1.
    ASSERT_TRUE(working.ApplyMouseChange(DeviceAction::kSetSensitivity, 0x0A0A));
    ASSERT_TRUE(working.ApplyMouseChange(DeviceAction::kSetReportRate, 4));
    const ProfileRecord& profile = working.Block().Profiles[1];
    EXPECT_EQ(working.ApplyMouseChange(c.change, c.value), c.changed) << c.what;
    EXPECT_EQ(profile.CpiStep, c.cpiStep) << c.what;
    EXPECT_EQ(profile.Sensitivity_X, c.sensitivityX) << c.what;
    EXPECT_EQ(profile.Sensitivity_Y, c.sensitivityY) << c.what;
    EXPECT_EQ(profile.PollingRate, c.pollingRate) << c.what;
    EXPECT_TRUE(world.log.Lines().empty()) << c.what;  // nothing but the block
  }
}

// Neither -1 nor 5 selects a profile, so a CPI value that is accepted while profile 1 is current
// is refused here.
TEST(WorkingSet, WithoutACurrentProfileNothingChanges) {
  plat::PortablePlatform world;
  WorkingSet working(world.sync, world.ini, world.registry, world.pointer);
  working.SetCurrent(-1);
  EXPECT_EQ(working.Current(), nullptr);
  EXPECT_FALSE(working.ApplyMouseChange(DeviceAction::kSetCpi, 3));
  working.SetCurrent(5);
  EXPECT_FALSE(working.ApplyMouseChange(DeviceAction::kSetCpi, 3));
}

}  // namespace
