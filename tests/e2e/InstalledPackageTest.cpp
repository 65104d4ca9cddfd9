// The monitor as the release ZIP ships it, unpacked into a fresh Wine prefix
// with the virtual mouse added (tests/package/test_package.sh): it starts from
// that folder without any companion program, shows its window and tray icon,
// and uploads the settings block to the mouse.
#include "ExpectedUpload.h"
#include "Files.h"
#include "MonitorTest.h"
#include "PackageFolder.h"
#include "SharedSection.h"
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

  Bytes block;
  std::string error;
  ASSERT_TRUE(ReadSharedSection(&block, &error)) << error;
  const std::vector<ExpectedCommand> stream = ExpectedUpload(block, true);
  const std::size_t count = WriteCount(stream);
  int start = -1;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<DriverCall> writes = folder.MouseLog().Writes();
        start = FindUploadStart(writes);
        return start >= 0 && writes.size() >= start + count;
      },
      static_cast<DWORD>(count * 100 + 15000), 100))
      << "the upload did not complete\n"
      << folder.MouseLog().Text();
  EXPECT_TRUE(StreamMatches(stream, folder.MouseLog().Writes(), static_cast<std::size_t>(start)));

  EXPECT_TRUE(CloseMonitor(monitor));
}

}  // namespace
}  // namespace e2e
