// The customizer, the OSD program and the tray icon as the monitor drives
// them.
#include <cstring>

#include "inifiles/StructEncoding.h"
#include "profiles/Config.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

// Sends the monitor the messages that concern its companion programs and tray icon, and checks the
// outcome in the call log, config.ini and the state of the simulated windows and shell. StartWith
// has to come first in a test of this fixture: it prepares the files, the driver and an OSD
// window, starts the monitor and clears the log, so that later checks see only what the test
// itself caused. The tooltip test uses the plain MonitorTest instead, because its text must be in
// place before the start and the start's own log lines are what it reads.
class CompanionsTest : public MonitorTest {
 protected:
  void StartWith(std::int32_t cpiLevel0, bool present = true) {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
    WriteFile("config/Default0.gmp",
              "[Setting]\r\nCpiLevel_X0=" + std::to_string(cpiLevel0) + "\r\nCpiStep=1\r\n");
    OsdSettings osd{};
    // The CPI notice is written only when this setting is 1, so the CPI test depends on it.
    osd.ShowCpiOsd = 1;
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" +
                                EncodeStruct(&osd, sizeof osd) + "\r\n");
    driver.present = present ? 1 : 0;
    osdWindow = world.windows.AddForeignWindow(names::kOsdTitle);
    Start();
    world.log.Clear();
  }

  // size is the length the message claims and may differ from the length of bytes. The buffer is
  // padded with zeros up to size, so a claim of 1024 with 6 bytes of text still has memory behind
  // it. The view points into local storage, which is enough because Send has the message handled
  // before it returns.
  void CopyData(std::uint32_t size, const std::string& bytes) {
    std::vector<char> data(bytes.begin(), bytes.end());
    data.resize(std::max<std::size_t>(data.size(), size), '\0');
    plat::CopyDataView view{7, size, data.data()};
    Send(msg::kCopyData, 0, reinterpret_cast<plat::LParam>(&view));
  }

  std::size_t ShowMessageNotices() {
    std::size_t count = 0;
    for (const auto& m : world.windows.ReceivedBy(osdWindow)) {
      // kOsdShow also carries the profile and macro notices, told apart by wParam, so both fields
      // must match.
      if (m.message == msg::kOsdShow && m.wParam == msg::kOsdShowMessage) ++count;
    }
    return count;
  }

  plat::WindowHandle osdWindow = 0;
};

TEST_F(CompanionsTest, CustomizerIsOpenedOnceAndThenOnlyBroughtToTheFront) {
  StartWith(8);
  // Running the program adds the window the customizer is looked up by. The second command
  // therefore finds it and does not start the program again.
  world.shell.AddProgram(folder + "\\Brellcast.exe",
                         [this] { world.windows.AddForeignWindow(names::kCustomizerTitle); });
  Send(msg::kCommand, msg::kCommandCustomizer, 0);
  Send(msg::kCommand, msg::kCommandCustomizer, 0);
  EXPECT_EQ(LinesStartingWith("ShellOpen").size(), 1u);
  ExpectSequence(LinesStartingWith("Trace"), {
                                                 "Trace CMonitorWnd OnCustomizer",
                                                 "Trace CMonitorWnd OnCustomizer hWnd==NULL",
                                                 "Trace CMonitorWnd OnCustomizer",
                                                 "Trace CMonitorWnd OnCustomizer hWnd!=NULL",
                                             });
  const plat::WindowHandle customizer = world.windows.FindByTitle(names::kCustomizerTitle);
  EXPECT_EQ(world.windows.Active(), customizer);
  EXPECT_EQ(world.windows.CurrentForeground(), customizer);
}

// A running customizer is restored only when minimised, then brought to the
// front and activated.
TEST_F(CompanionsTest, RunningCustomizerIsRestoredOnlyWhenMinimisedThenBroughtToTheFront) {
  StartWith(8);
  const plat::WindowHandle customizer = world.windows.AddForeignWindow(names::kCustomizerTitle);
  for (bool iconic : {false, true}) {
    world.windows.SetIconic(customizer, iconic);
    // Puts another window in front before each round; otherwise the second round's foreground
    // check could pass on the result of the first. The log is cleared afterwards to keep this
    // setup out of the expected lines.
    world.windows.MakeForeground(osdWindow);
    world.log.Clear();
    Send(msg::kCommand, msg::kCommandCustomizer, 0);
    std::vector<std::string> expected = {
        "Trace CMonitorWnd OnCustomizer", "FindByTitle \"QMX Driver Option\"",
        "Trace CMonitorWnd OnCustomizer hWnd!=NULL", "IsIconic \"QMX Driver Option\""};
    if (iconic) expected.push_back("ShowWindow \"QMX Driver Option\" 1");
    expected.push_back("SetForeground \"QMX Driver Option\"");
    expected.push_back("SetActive \"QMX Driver Option\"");
    ExpectSequence(Lines(), expected);
    EXPECT_EQ(world.windows.CurrentForeground(), customizer) << iconic;
    EXPECT_EQ(world.windows.Active(), customizer) << iconic;
  }
  EXPECT_TRUE(LinesStartingWith("ShellOpen").empty());
}

TEST_F(CompanionsTest, CpiNoticeShowsTheLevelTimesNinety) {
  for (std::int32_t level : {9, 20}) {
    StartWith(level);
    // Argument 1 selects CpiStep 0, whose level StartWith wrote. The profile starts at CpiStep 1,
    // so this is a real change: level 9 gives 810 and level 20 gives 1800.
    Send(msg::kDeviceEvent, 0x0700, 1);
    EXPECT_EQ(ConfigValue("OSDData", "Message"), "CPI: " + std::to_string(level * 90));
    // Each level needs a monitor started afresh from its own profile file, so the running one is
    // taken down completely before the next StartWith.
    world.windows.DestroyFrame(Handle());
    app->ExitInstance();
    app.reset();
  }
}

TEST_F(CompanionsTest, CopyDataRelaysExactly151BytesAsOneValue) {
  StartWith(8);
  // The first byte is not part of the text. The text starts at the second byte and ends at the
  // first zero, or after 150 characters, which makes up the 151 bytes.
  CopyData(151, std::string("\x05Hello", 6));
  EXPECT_EQ(ConfigValue("OSDData", "Message"), "Hello");
  EXPECT_EQ(ShowMessageNotices(), 1u);

  // 150 and 152 sit on either side of the accepted size. A refused message must leave the earlier
  // text in place and add no notice.
  for (std::uint32_t size : {150u, 152u, 0u, 1024u}) {
    CopyData(size, std::string("\x05Other", 6));
    EXPECT_EQ(ConfigValue("OSDData", "Message"), "Hello") << size;
    EXPECT_EQ(ShowMessageNotices(), 1u) << size;
  }

  CopyData(151, "x" + std::string(150, 'A'));  // no zero byte: all 150 characters
  EXPECT_EQ(ConfigValue("OSDData", "Message"), std::string(150, 'A'));

  // Each carriage return and line feed becomes one space, hence the two spaces after "two".
  // Written raw, the text would open a new section in config.ini and could override Device.
  CopyData(151, std::string("xtwo\r\n[Setting]\nDevice=0", 25));
  EXPECT_EQ(ConfigValue("OSDData", "Message"), "two  [Setting] Device=0");
  EXPECT_EQ(ConfigValue("Setting", "Device"), "1");
}

TEST_F(CompanionsTest, CopyDataWhileTheMouseIsAbsentIsWrittenButNotAnnounced) {
  StartWith(8, false);
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end. That leading zero must not end the message either.
  CopyData(151, std::string("\x00Hi", 3));
  EXPECT_EQ(ConfigValue("OSDData", "Message"), "Hi");
  EXPECT_EQ(ShowMessageNotices(), 0u);
}

TEST_F(CompanionsTest, TrayMenuOffersBothCommandsAndExitEndsTheMonitor) {
  StartWith(8);
  const plat::WindowHandle monitor = Handle();
  world.windows.SetCursorPos(plat::Point{321, 654});
  // The choice is set before the click because the menu is tracked while Send is still running.
  world.windows.ChooseOnTrack(msg::kCommandExit);
  Send(msg::kSystray, 0, msg::kRButtonDown);
  const std::string lan = folder + "lan.dll";
  auto lines = Lines();
  lines.resize(std::min<std::size_t>(lines.size(), 14));  // up to the menu's end
  // The order matters on Windows: a tray menu's owner has to be in the foreground before tracking,
  // or the menu may stay open when the user clicks elsewhere, and the null message posted
  // afterwards completes that arrangement. The menu is destroyed before the exit is posted as
  // message 16, WM_CLOSE.
  ExpectSequence(lines, {
                            "LastActivePopup \"QMX Driver Monitor\"",
                            "SetForeground \"QMX Driver Monitor\"",
                            "CreatePopupMenu",
                            "LoadString " + lan + " 1002",
                            "AppendMenu 0 6001 \"Open customizer\"",
                            "SetMenuDefaultItem 6001",
                            "AppendMenu 2048 0 \"\"",
                            "LoadString " + lan + " 1003",
                            "AppendMenu 0 6002 \"Exit\"",
                            "CursorPos",
                            "TrackPopupMenu 0 321 654 \"QMX Driver Monitor\"",
                            "Post \"QMX Driver Monitor\" 0 0 0",
                            "DestroyMenu",
                            "Post \"QMX Driver Monitor\" 16 0 0",
                        });
  const plat::PopupMenu menu = world.windows.LastTrackedMenu();
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].id, msg::kCommandCustomizer);
  EXPECT_EQ(menu.items[0].text, "Open customizer");
  EXPECT_EQ(menu.items[1].flags, 0x0800u);
  EXPECT_EQ(menu.items[2].id, msg::kCommandExit);
  EXPECT_EQ(menu.defaultCommand, msg::kCommandCustomizer);
  EXPECT_EQ(world.windows.OpenMenuCount(), 0u);
  const auto posts = LinesStartingWith("Post \"QMX Driver Monitor\"");
  ASSERT_GE(posts.size(), 2u);
  EXPECT_EQ(posts[0], "Post \"QMX Driver Monitor\" 0 0 0");   // WM_NULL after the menu
  EXPECT_EQ(posts[1], "Post \"QMX Driver Monitor\" 16 0 0");  // exit
  EXPECT_FALSE(world.windows.Exists(Handle()));
  EXPECT_FALSE(world.shell.IconShown(monitor, 102));
  EXPECT_EQ(world.shell.OpenIcons(), 0u);
}

TEST_F(MonitorTest, TrayTooltipIsCutTo127Characters) {
  // The shell's tooltip field holds 128 characters with the terminator, so 127 of these 200
  // remain.
  lanTexts[1004] = std::string(200, 't');
  Start();
  const auto icon = LinesStartingWith("NotifyIcon 0");
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_EQ(icon[0].substr(icon[0].find("tip=") + 4), std::string(127, 't'));
}

TEST_F(CompanionsTest, DoubleClickOnTheIconOpensTheCustomizer) {
  StartWith(8);
  Send(msg::kSystray, 0, msg::kLButtonDblClk);
  ExpectSequence(LinesStartingWith("Trace"),
                 {"Trace OnSystrayNotify WM_LBUTTONDBLCLK", "Trace CMonitorWnd OnCustomizer",
                  "Trace CMonitorWnd OnCustomizer hWnd==NULL"});
  world.log.Clear();
  Send(msg::kSystray, 0, msg::kLButtonDown);
  // No pop-up was set, so the monitor's own window is the one brought forward, and it must stay
  // hidden all the same.
  EXPECT_EQ(world.windows.Active(), Handle());
  EXPECT_EQ(world.windows.CurrentForeground(), Handle());
  EXPECT_FALSE(world.windows.IsVisible(Handle()));
}

// A left click brings the monitor's last active pop-up to the front, restored
// first when it is minimised.
TEST_F(CompanionsTest, LeftClickBringsTheLastActivePopupToTheFront) {
  StartWith(8);
  const plat::WindowHandle popup = world.windows.AddForeignWindow("Popup");
  world.windows.SetLastActivePopup(Handle(), popup);
  for (bool iconic : {false, true}) {
    world.windows.SetIconic(popup, iconic);
    world.windows.MakeForeground(osdWindow);
    world.log.Clear();
    Send(msg::kSystray, 0, msg::kLButtonDown);
    std::vector<std::string> expected = {"LastActivePopup \"QMX Driver Monitor\"",
                                         "IsIconic \"Popup\""};
    if (iconic) expected.push_back("ShowWindow \"Popup\" 1");
    expected.push_back("SetForeground \"Popup\"");
    expected.push_back("SetActive \"Popup\"");
    ExpectSequence(Lines(), expected);
    EXPECT_EQ(world.windows.CurrentForeground(), popup) << iconic;
    // In the second round the pop-up began minimised, so this confirms that the restore took
    // effect and was not merely logged.
    EXPECT_FALSE(world.windows.IsIconic(popup)) << iconic;
  }
}

}  // namespace
}  // namespace monitor_test
