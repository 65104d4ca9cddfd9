// The monitor as the release ZIP ships it, unpacked into a fresh Wine prefix
// with the virtual mouse added (tests/package/test_package.sh): it starts from
// that folder without any companion program, shows its window and tray icon,
// and uploads the settings block to the mouse.
#include "Files.h"
#include "MonitorTest.h"
#include "PackageFolder.h"
#include "StartUpUpload.h"
#include "TrayIconQuery.h"

namespace e2e {
namespace {

class InstalledPackage : public MonitorTest {
 protected:
  void SetUp() override {
    const std::string path = PackageFolder();
    if (path.empty()) GTEST_SKIP() << kNoPackageFolder;
    folder.Adopt(path);
  }
};

TEST_F(InstalledPackage, MonitorShowsItsWindowAndTrayIconAndUploadsTheSettings) {
  ASSERT_TRUE(FileExists(folder.File("vmouse_present"))) << "the virtual mouse was not added";
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr) << "no monitor window\n" << folder.MouseLog().Text();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(WaitFor([&] { return TrayIconShown(window); })) << "no tray icon";

  EXPECT_TRUE(StartUpUploadMatches(folder));

  EXPECT_TRUE(CloseMonitor(monitor));
}

}  // namespace
}  // namespace e2e
