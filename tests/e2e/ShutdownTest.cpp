// WM_CLOSE ends the monitor: the driver library is closed after its last
// write, the companions are asked to close, and the single-instance mutex is
// released so that a new monitor can start.
#include "MonitorTest.h"

namespace e2e {
namespace {

const Bytes kStartCommand = HexBytes("01 88 00 00 00 00 00 76");
const Bytes kActiveProfileCommand = HexBytes("02");

struct ShutdownCase {
  const char* name;
  bool mousePresent;
  // The command (SetFeature) after which the monitor is closed; empty: close at once.
  Bytes closeAfter;
};

const ShutdownCase kShutdowns[] = {
    {"MouseAbsent", false, {}},
    {"DuringTheFirstUpload", true, kStartCommand},
    {"AfterTheFirstUpload", true, kActiveProfileCommand},
};

void PrintTo(const ShutdownCase& c, std::ostream* out) { *out << c.name; }

class Shutdown : public MonitorTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(Shutdown, ClosesTheDriverAfterItsLastWriteAndReleasesTheInstance) {
  folder.SetMousePresent(GetParam().mousePresent);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  for (const Companion& companion : kStartedCompanions) {
    ASSERT_TRUE(WaitForCompanionStart(companion)) << companion.program;
  }
  if (!GetParam().closeAfter.empty()) {
    ASSERT_TRUE(WaitFor(
        [&] { return folder.MouseLog().FindWrite("SetFeature", GetParam().closeAfter) >= 0; },
        15000))
        << folder.MouseLog().Text();
  }

  ASSERT_TRUE(CloseMonitor(monitor)) << "the monitor did not end on WM_CLOSE";

  const VirtualMouseLog log = folder.MouseLog();
  ASSERT_TRUE(CallsInOrder(log, {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}));
  EXPECT_GT(log.Find("Close_FeatureDevice"), log.LastWrite()) << log.Text();
  for (const Companion& companion : kStartedCompanions) {
    EXPECT_TRUE(folder.LogOf(companion).Received(WM_CLOSE)) << companion.program;
  }

  HANDLE instance = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex);
  EXPECT_EQ(instance, nullptr) << kInstanceMutex << " still exists";
  if (instance != nullptr) CloseHandle(instance);
  ChildProcess& next = StartMonitor();
  EXPECT_NE(WaitForMonitorWindow(next), nullptr) << "a new monitor did not start";
}

INSTANTIATE_TEST_SUITE_P(, Shutdown, ::testing::ValuesIn(kShutdowns),
                         [](const ::testing::TestParamInfo<ShutdownCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
