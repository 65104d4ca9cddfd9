// Removal and arrival of the mouse, injected through vmousectl.exe.
#include "ExpectedUpload.h"
#include "MonitorTest.h"

namespace e2e {
namespace {

class DeviceArrival : public MonitorTest {};

// No monitor is started here, so the controller has nothing to inject into and returns 2 instead
// of 0.
TEST_F(DeviceArrival, ControllerNeedsARunningMonitor) { EXPECT_EQ(Vmousectl("arrive"), 2u); }

TEST_F(DeviceArrival, RemovalClosesTheDevicesAndArrivalUploadsAgainAfterASecond) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  // The active profile command marks the end of the upload; the removal must not fall into the
  // middle of it.
  ASSERT_TRUE(WaitFor(
      [&] { return folder.MouseLog().FindWrite("SetFeature", kActiveProfileCommand) >= 0; }, 15000))
      << "the first upload did not end";

  ASSERT_EQ(Vmousectl("remove"), 0u);
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; }));
  VirtualMouseLog log = folder.MouseLog();
  const int removed = log.Find("Inject");
  // The index is the starting point of the searches below, so the test stops here if the injection
  // was not logged.
  ASSERT_GE(removed, 0) << log.Text();
  EXPECT_GE(log.Find("Close_FeatureDevice", removed), 0) << log.Text();
  EXPECT_GT(log.Find("Close_ReportDevice", removed), log.Find("Close_FeatureDevice", removed));

  ASSERT_EQ(Vmousectl("arrive"), 0u);
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }));
  ASSERT_TRUE(WaitFor(
      [&] {
        // One log per poll, so both searches index the same list; starting after the removal's
        // entry makes the Inject found the arrival's.
        const VirtualMouseLog now = folder.MouseLog();
        return now.FindWrite("SetFeature", kStartCommand, now.Find("Inject", removed + 1)) >= 0;
      },
      10000))
      << folder.MouseLog().Text();
  log = folder.MouseLog();
  const int arrived = log.Find("Inject", removed + 1);
  const int reopened = log.Find("Open_FeatureDevice", arrived);
  ASSERT_GE(reopened, 0) << log.Text();
  EXPECT_GT(log.Find("Open_ReportDevice", reopened), reopened);
  // The wait is about a second, and the bound leaves 100 ms for timing: an arrival at 5000 allows
  // reopening from 5900.
  EXPECT_GE(log.Calls()[reopened].ms - log.Calls()[arrived].ms, 900u) << log.Text();
  EXPECT_GT(log.FindWrite("SetFeature", kStartCommand, arrived), reopened);
}

}  // namespace
}  // namespace e2e
