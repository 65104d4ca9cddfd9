// The tray icon part on the portable shell alone, without a monitor window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/portable/PortablePlatform.h"
#include "shell/TrayIcon.h"

namespace {

class TrayIconTest : public ::testing::Test {
 protected:
  // The tip in the expected records comes from text 1004 of lan.dll, so the library must be added
  // before it is loaded and passed to Attach. The record is cleared last, leaving each test only
  // its own lines.
  TrayIconTest() : tray(world.shell, world.windows, world.libraries, world.process, world.clock) {
    world.process.SetModuleFileName("C:\\Mouse\\monitor.exe");
    world.libraries.AddModule("C:\\Mouse\\lan.dll", {}, {{1004, "Mouse"}});
    window = world.windows.AddForeignWindow("QMX Driver Monitor");
    tray.Attach(window, world.libraries.Load("C:\\Mouse\\lan.dll"));
    world.log.Clear();
  }

  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : world.log.Lines()) {
      // rfind with position 0 looks at the start of the line only, which makes it a prefix test.
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // The picture's number is the one part that varies; everything else in the record must stay
  // equal from add to add.
  std::string Add(std::uint32_t icon) const {
    return "NotifyIcon 0 id=102 flags=7 msg=1036 window=" + std::to_string(window) +
           " icon=" + std::to_string(icon) + " tip=Mouse";
  }

  // Must stay declared before tray, which is built from its parts: members are constructed in this
  // order and destroyed in reverse.
  plat::PortablePlatform world;
  TrayIcon tray;
  plat::WindowHandle window = 0;
};

TEST_F(TrayIconTest, AddThenRemoveShowsAndTakesBackOneIcon) {
  tray.Add();
  EXPECT_TRUE(tray.Shown());
  EXPECT_TRUE(world.shell.IconShown(window, 102));
  EXPECT_EQ(Lines("NotifyIcon"), std::vector<std::string>{Add(524289)});
  tray.Remove();
  EXPECT_FALSE(tray.Shown());
  EXPECT_FALSE(world.shell.IconShown(window, 102));
  EXPECT_EQ(world.shell.OpenIcons(), 0u);
  // A second add makes a new picture and destroys none: the first is gone.
  world.log.Clear();
  tray.Add();
  // 524290 follows 524289, so the second add made a new picture instead of using the released one
  // again.
  EXPECT_EQ(Lines("NotifyIcon"), std::vector<std::string>{Add(524290)});
  EXPECT_TRUE(Lines("DestroyIcon").empty());
}

TEST_F(TrayIconTest, TheShellsRestartBringsBackTheSameRecordOnlyWhileShown) {
  tray.OnTaskbarCreated();
  EXPECT_TRUE(Lines("NotifyIcon").empty());
  tray.Add();
  world.shell.RestartShell();
  world.log.Clear();
  tray.OnTaskbarCreated();
  // The number is still 524289: bringing the icon back sends the kept picture, and no new one is
  // made.
  EXPECT_EQ(Lines("NotifyIcon"), std::vector<std::string>{Add(524289)});
  EXPECT_TRUE(Lines("SmallFileIcon").empty());
  EXPECT_TRUE(world.shell.IconShown(window, 102));
  tray.Remove();
  world.shell.RestartShell();
  world.log.Clear();
  tray.OnTaskbarCreated();
  EXPECT_TRUE(Lines("NotifyIcon").empty());
}

// An add is tried once more after each time-out, up to four tries, with a wait between two tries.
// One time-out gives 2 adds and 1 wait, three give 4 adds and 3 waits, and with 100 the fourth try
// is the last and no icon is shown.
TEST_F(TrayIconTest, ABusyShellGetsFourTriesAQuarterSecondApart) {
  struct Case {
    int timeOuts;
    std::size_t adds;
    bool shown;
  };
  for (const Case& c : {Case{1, 2, true}, Case{3, 4, true}, Case{100, 4, false}}) {
    SCOPED_TRACE(c.timeOuts);
    world.shell.TimeOutNotifyIcon(c.timeOuts);
    world.log.Clear();
    tray.Add();
    EXPECT_EQ(Lines("NotifyIcon 0").size(), c.adds);
    EXPECT_EQ(Lines("Sleep 250").size(), c.adds - 1);
    EXPECT_EQ(world.shell.IconShown(window, 102), c.shown);
    // Clears the time-outs left over from the 100 case, so that the removal gets an answer.
    world.shell.TimeOutNotifyIcon(0);
    tray.Remove();
  }
}

}  // namespace
