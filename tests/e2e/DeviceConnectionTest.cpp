// Start-up's connection to the mouse through the driver library, and the
// first full upload that follows it when the mouse is present.
#include <cstdio>

#include "ExpectedUpload.h"
#include "MonitorTest.h"

namespace e2e {
namespace {

// Pads to four upper-case digits, so 0x1a2 becomes 0x01A2. The arguments are compared as text, so
// this must match the log's spelling exactly.
std::string HexId(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

class DeviceConnection : public MonitorTest {};

TEST_F(DeviceConnection, WithTheMouseConnectsInOrderAndStartsTheUploadAbout200msLater) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return folder.MouseLog().FindWrite("SetFeature", kStartCommand) >= 0;
  })) << "no upload began\n"
      << folder.MouseLog().Text();
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }));

  // Taken once the upload has begun, so all the indexes below refer to one list that already holds
  // the connection calls and the first write.
  const VirtualMouseLog log = folder.MouseLog();
  ASSERT_TRUE(CallsInOrder(
      log, {"Set_VIDPID", "Open_DevMonitor", "Open_FeatureDevice", "Open_ReportDevice"}));
  const DriverCall& select = log.Calls()[log.Find("Set_VIDPID")];
  EXPECT_EQ(select.arguments,
            (std::vector<std::string>{HexId(MONITOR_VENDOR_ID), HexId(MONITOR_PRODUCT_ID)}));
  const DriverCall& deviceMonitor = log.Calls()[log.Find("Open_DevMonitor")];
  // The library is given the monitor's window and the two message numbers by which it reports
  // events and arrivals.
  EXPECT_EQ(deviceMonitor.arguments,
            (std::vector<std::string>{LoggedHandle(window), std::to_string(kDeviceEventMessage),
                                      std::to_string(kDeviceArrivalMessage)}));
  const int opened = log.Find("Open_ReportDevice");
  // With the mouse present the argument is 1; the test without it expects 0 from the same call.
  EXPECT_EQ(log.Calls()[opened].arguments, std::vector<std::string>{"1"});

  const int first = log.FindWrite("SetFeature", kStartCommand);
  // The first write of the whole log must be the start command itself, not merely come somewhere
  // before the rest of the upload.
  EXPECT_EQ(log.Writes().front().line, log.Calls()[first].line) << "a write came before it";
  EXPECT_GT(first, opened);
  const unsigned long delay = log.Calls()[first].ms - log.Calls()[opened].ms;
  // About 200 ms is expected: the lower bound shows that the upload did wait, the upper one leaves
  // room for a slow machine.
  EXPECT_GE(delay, 150u) << log.Text();
  EXPECT_LE(delay, 2000u) << log.Text();
}

TEST_F(DeviceConnection, WithoutTheMouseRecordsItAbsentAndUploadsNothing) {
  folder.SetMousePresent(false);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  // A missing entry reads as -1, so only a written 0 passes.
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; }))
      << "Device is " << folder.ConfigInt("Setting", "Device", -1);
  // Well past the moment the first upload would begin.
  Sleep(1500);
  const VirtualMouseLog log = folder.MouseLog();
  // The same four calls are made in the same order without the mouse, so the monitor can still
  // hear of a later arrival.
  ASSERT_TRUE(CallsInOrder(
      log, {"Set_VIDPID", "Open_DevMonitor", "Open_FeatureDevice", "Open_ReportDevice"}));
  EXPECT_EQ(log.Calls()[log.Find("Open_ReportDevice")].arguments, std::vector<std::string>{"0"});
  EXPECT_TRUE(log.Writes().empty()) << log.Text();
}

}  // namespace
}  // namespace e2e
