// Device events and the customizer's notices, through the monitor window's
// message map on the portable backend.
#include <cstdio>
#include <cstring>
#include <random>

#include "inifiles/StructEncoding.h"
#include "profiles/Config.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

class EventsTest : public MonitorTest {
 protected:
  void SetUp() override {
    OsdSettings osd{};
    osd.ShowProfileOsd = 1;
    osd.ShowMacroOsd = 1;
    osd.ShowCpiOsd = 1;
    osd.OsdValueHigh = 0x12345;
    osd.OsdValueLow = 0x6789A;
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" +
                                EncodeStruct(&osd, sizeof osd) + "\r\n");
    customizer = world.windows.AddForeignWindow(names::kCustomizerTitle);
    osdWindow = world.windows.AddForeignWindow(names::kOsdTitle);
    Start();
    world.windows.AdvanceTime(200);
    ASSERT_TRUE(WaitForLine("Driver SetFeature 02 01 00 00 00 00 00 FC"));
    world.log.Clear();
  }

  // The block as the customizer would leave it in the shared section, taken
  // over by the monitor on 1226.
  void Customize(const std::function<void(ProfileData&)>& change) {
    plat::MappingBlock section = world.sync.MappingBytes(names::kSharedSection);
    ASSERT_EQ(section.size, sizeof(ProfileData));
    auto block = std::make_unique<ProfileData>();
    std::memcpy(block.get(), section.data, sizeof(ProfileData));
    change(*block);
    std::memcpy(section.data, block.get(), sizeof(ProfileData));
    Send(msg::kCustomizerReload, 0, 0);
    world.log.Clear();
  }

  void Event(std::uint32_t eventClass, std::uint32_t argument) {
    Send(msg::kDeviceEvent, eventClass, static_cast<plat::LParam>(argument));
  }

  std::vector<plat::ReceivedMessage> Received(plat::WindowHandle window) {
    return world.windows.ReceivedBy(window);
  }
  std::int32_t SectionCurrentProfile() {
    std::int32_t value;
    std::memcpy(&value, world.sync.MappingBytes(names::kSharedSection).data, sizeof value);
    return value;
  }
  // An int32 field of profile 0 as the shared section holds it.
  std::int32_t SectionProfileInt(std::size_t fieldOffset) {
    std::int32_t value;
    std::memcpy(&value, world.sync.MappingBytes(names::kSharedSection).data + 4 + fieldOffset,
                sizeof value);
    return value;
  }

  const ProfileRecord& Current() { return Window().WorkingBlock().Profiles[0]; }

  plat::WindowHandle customizer = 0;
  plat::WindowHandle osdWindow = 0;
};

TEST_F(EventsTest, ArrivalWhileConnectedAndRemovalWhileRemovedDoNothing) {
  Send(msg::kDeviceArrival, 1, 0);
  EXPECT_TRUE(LinesStartingWith("Sleep").empty());
  EXPECT_TRUE(LinesStartingWith("Driver").empty());
  Send(msg::kDeviceArrival, 0, 0);
  EXPECT_EQ(app->Process().DeviceState, kDeviceRemoved);
  world.log.Clear();
  Send(msg::kDeviceArrival, 0, 0);
  Send(msg::kDeviceArrival, 7, 0);  // neither
  EXPECT_TRUE(Lines().empty());
}

TEST_F(EventsTest, RemovalThenArrivalRunTheirSequences) {
  Send(msg::kDeviceArrival, 0, 0);
  ExpectSequence(Lines(), {
                              "Driver Close_FeatureDevice",
                              "Driver Close_ReportDevice",
                              "NotifyIcon 2 id=102 flags=0 msg=1036 window=" +
                                  std::to_string(Handle()) + " icon=0 tip=",
                              "DestroyIcon 524289",
                              "KillTimer 500",
                              "WriteProfileString Setting Device 0",
                              "FindByTitle \"QMX Driver Option\"",
                              "Post \"QMX Driver Option\" 16 0 0",
                          });
  world.log.Clear();
  Send(msg::kDeviceArrival, 1, 0);
  // Without what SettingsThread sends meanwhile: the upload the arrival asked for.
  std::vector<std::string> windowThread;
  for (const std::string& line : Lines()) {
    if (line.rfind("Driver SetFeature", 0) != 0 && line.rfind("Driver WriteUSB", 0) != 0 &&
        line != "Sleep 100") {
      windowThread.push_back(line);
    }
  }
  ExpectSequence(
      windowThread,
      {
          "Sleep 1000",
          "Driver Open_FeatureDevice",
          "Driver Open_ReportDevice",
          "PostThread " + std::to_string(app->Window()->Uploads().ThreadId()) + " 1649 2 0",
          "ModuleFileName",
          "SmallFileIcon " + folder + "monitor.exe",
          "LoadString " + folder + "lan.dll 1004",
          "NotifyIcon 0 id=102 flags=7 msg=1036 window=" + std::to_string(Handle()) +
              " icon=524290 tip=Mouse",
          "WriteProfileString Setting Device 1",
          "SetTimer 500 2000",
      });
  EXPECT_EQ(app->Process().DeviceState, kDeviceConnected);
  for (std::int32_t flag : Window().WorkingBlock().PendingUpload) ASSERT_EQ(flag, 1);
  EXPECT_TRUE(world.shell.IconShown(Handle(), 102));
}

TEST_F(EventsTest, ProfileSwitchFromTheMouseReachesEveryone) {
  Event(0x7003, 2);  // the class's low byte is ignored
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, 1);
  EXPECT_EQ(SectionCurrentProfile(), 1);
  ASSERT_EQ(Received(customizer).size(), 1u);
  EXPECT_EQ(Received(customizer)[0].message, msg::kProfileChanged);
  ASSERT_GE(Received(osdWindow).size(), 1u);
  EXPECT_EQ(Received(osdWindow)[0].message, msg::kOsdShow);
  EXPECT_EQ(Received(osdWindow)[0].wParam, 40u);
  EXPECT_EQ(Received(osdWindow)[0].lParam, 1 << 16);
  EXPECT_TRUE(WaitForLine(ActiveProfileCommand(1)));
  // SettingsThread follows the command with the OSD's profile notice.
  EXPECT_TRUE(WaitUntil([this] { return Received(osdWindow).size() == 2; }));
  EXPECT_EQ(ConfigValue("Setting", "CurrentProfile"), "0");  // config.ini keeps its value
  world.log.Clear();
  Event(0x7000, 6);
  Event(0x7000, 0);
  EXPECT_TRUE(LinesStartingWith("Post").empty());  // no switch, no notice, no request
  EXPECT_TRUE(LinesStartingWith("WaitForever").empty());
}

TEST_F(EventsTest, ButtonReleaseGoesToTheButtonFunctionsOnly) {
  Customize([](ProfileData& block) {
    MacroKeyInfo& record = block.Profiles[0].MacroKeyInfo[2];
    record.FunctionType = 16;
    std::memcpy(record.MacroName, "Go\r\n[Setting]\nDevice=0", 20);  // no terminator
  });
  Event(0x4000, 0x0103);
  EXPECT_TRUE(LinesStartingWith("Trace Show OSD").empty());
  EXPECT_TRUE(LinesStartingWith("WriteProfileString").empty());
  Event(0x4000, 0x0003);
  EXPECT_EQ(LinesStartingWith("Trace Show OSD").size(), 1u);
  EXPECT_EQ(ConfigValue("MacroOSD", "Number"), "2");
  // The name stays one value: it cannot add a line or a key to config.ini.
  EXPECT_EQ(ConfigValue("MacroOSD", "MacroName"), "Go  [Setting] Device");
  EXPECT_EQ(ConfigValue("Setting", "Device"), "1");
  const auto osd = Received(osdWindow);
  ASSERT_FALSE(osd.empty());
  EXPECT_EQ(osd.back().message, msg::kOsdShow);
  EXPECT_EQ(osd.back().wParam, 70u);
}

TEST_F(EventsTest, ButtonProgramStartsOnlyOnAPressOfAProgramButton) {
  Customize([](ProfileData& block) {
    MacroKeyInfo& record = block.Profiles[0].MacroKeyInfo[4];
    record.FunctionType = 17;
    std::memset(record.ProgramPath, 'x', sizeof record.ProgramPath);  // no terminator
  });
  Event(0x6005, 0x0100);
  EXPECT_TRUE(LinesStartingWith("ShellOpen").empty());
  Event(0x6005, 0);
  EXPECT_EQ(LinesStartingWith("ShellOpen"),
            std::vector<std::string>{"ShellOpen " + std::string(260, 'x')});
}

// Only a program button opens its path, for buttons 1 to 15 of the class's
// low byte.
TEST_F(EventsTest, ButtonProgramNeedsAProgramButton) {
  struct Case {
    std::uint32_t eventClass;
    std::uint8_t functionType;
    bool opened;
  };
  const Case cases[] = {{0x6005, 0, false},  {0x6005, 5, false}, {0x6005, 16, false},
                        {0x6005, 18, false}, {0x600F, 17, true}, {0x6010, 17, false},
                        {0x6001, 17, true},  {0x6000, 17, false}};
  for (const Case& c : cases) {
    const int button = static_cast<int>(c.eventClass & 0xFF);
    const std::string path = "C:\\button" + std::to_string(button) + ".exe";
    Customize([&](ProfileData& block) {
      for (MacroKeyInfo& record : block.Profiles[0].MacroKeyInfo) {
        record.FunctionType = c.functionType;
        std::snprintf(record.ProgramPath, sizeof record.ProgramPath, "%s", path.c_str());
      }
    });
    Event(c.eventClass, 0);
    EXPECT_EQ(LinesStartingWith("ShellOpen"),
              c.opened ? std::vector<std::string>{"ShellOpen " + path} : std::vector<std::string>{})
        << std::hex << c.eventClass << " " << int{c.functionType};
  }
}

// Classes 0x4000 and 0x5000 hand buttons 1 to 15 to the button functions
// (here a key combination on every button). Only a press of 0x4000 counts as
// a change, and not a change of a setting: no copy to the shared section and
// no notice to the customizer.
TEST_F(EventsTest, ButtonClassesDispatchButtonsOneToFifteen) {
  Customize([](ProfileData& block) {
    for (MacroKeyInfo& record : block.Profiles[0].MacroKeyInfo) {
      record.FunctionType = kFunctionKeyCombination;
      record.Actions[0] = MacroAction{0x04, 0x01, 0};  // A, no modifiers
    }
  });
  struct Case {
    std::uint32_t eventClass, argument;
    const char* key;  // the key event sent, or null
    bool osdTrace;
  };
  const Case cases[] = {
      {0x5000, 0x0001, "key 41 1E 0", false}, {0x5000, 0x010F, "key 41 1E 2", false},
      {0x5000, 0x000F, "key 41 1E 0", false}, {0x5000, 0x0010, nullptr, false},
      {0x5000, 0x0000, nullptr, false},       {0x4000, 0x000F, "key 41 1E 0", true},
      {0x4000, 0x010F, "key 41 1E 2", false}, {0x4000, 0x0010, nullptr, false},
      {0x4001, 0x0001, nullptr, false},
  };
  for (const Case& c : cases) {
    world.log.Clear();
    world.input.Reset();
    const auto toCustomizer = Received(customizer).size();
    Event(c.eventClass, c.argument);
    const auto keys = world.input.Lines();
    if (c.key == nullptr) {
      EXPECT_TRUE(keys.empty()) << std::hex << c.eventClass << " " << c.argument;
    } else {
      EXPECT_EQ(keys, std::vector<std::string>{c.key})
          << std::hex << c.eventClass << " " << c.argument;
    }
    EXPECT_EQ(LinesStartingWith("Trace Show OSD").size(), c.osdTrace ? 1u : 0u)
        << std::hex << c.eventClass << " " << c.argument;
    EXPECT_TRUE(LinesStartingWith("WaitForever").empty()) << std::hex << c.eventClass;
    EXPECT_EQ(Received(customizer).size(), toCustomizer) << std::hex << c.eventClass;
  }
}

// The macro notice needs ShowMacroOsd to be exactly 1.
TEST_F(EventsTest, MacroNoticeOnlyWithShowMacroOsdOne) {
  Customize([](ProfileData& block) {
    MacroKeyInfo& record = block.Profiles[0].MacroKeyInfo[2];
    record.FunctionType = kFunctionMacro;
    std::snprintf(record.MacroName, sizeof record.MacroName, "Go");
  });
  for (std::int32_t show : {0, 2, -1, 1}) {
    OsdSettings osd{};
    osd.ShowMacroOsd = show;
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" +
                                EncodeStruct(&osd, sizeof osd) + "\r\n");
    Send(msg::kCustomizerApplyAll, 0, 0);  // reloads the OSD settings
    ASSERT_TRUE(WaitForLine("Trace Thread Send Enable OK/Apply Button"));
    world.log.Clear();
    const auto toOsd = Received(osdWindow).size();
    Event(0x4000, 3);
    EXPECT_EQ(ConfigValue("MacroOSD", "MacroName"), show == 1 ? "Go" : "<absent>") << show;
    EXPECT_EQ(Received(osdWindow).size(), toOsd + (show == 1 ? 1 : 0)) << show;
    EXPECT_EQ(LinesStartingWith("Trace Show OSD").size(), 1u) << show;  // a change all the same
  }
  EXPECT_EQ(Received(osdWindow).back().wParam, msg::kOsdShowMacro);
}

// The CPI notice needs ShowCpiOsd to be exactly 1; the change itself is
// recorded and announced to the customizer whatever the setting.
TEST_F(EventsTest, CpiNoticeOnlyWithShowCpiOsdOne) {
  for (std::int32_t show : {0, 2, -1, 1}) {
    OsdSettings osd{};
    osd.ShowCpiOsd = show;
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" +
                                EncodeStruct(&osd, sizeof osd) + "\r\n");
    Send(msg::kCustomizerApplyAll, 0, 0);  // reloads the OSD settings
    ASSERT_TRUE(WaitForLine("Trace Thread Send Enable OK/Apply Button"));
    world.log.Clear();
    const auto toOsd = Received(osdWindow).size();
    const auto toCustomizer = Received(customizer).size();
    Event(0x0700, 2);
    EXPECT_EQ(ConfigValue("OSDData", "Message").rfind("CPI: ", 0) == 0, show == 1) << show;
    EXPECT_EQ(Received(osdWindow).size(), toOsd + (show == 1 ? 1 : 0)) << show;
    EXPECT_EQ(Received(customizer).size(), toCustomizer + 1) << show;
    EXPECT_EQ(LinesStartingWith("Trace Show OSD").size(), 1u) << show;
    Event(0x0700, 1);  // back, so that the next row is a change again
  }
  EXPECT_EQ(Received(osdWindow).back().wParam, msg::kOsdShowMessage);
}

// What each handler answers: 1 for the driver library's messages, 0 for the
// customizer's notices.
TEST_F(EventsTest, HandlersAnswerAsTheirSendersExpect) {
  struct Case {
    std::uint32_t message;
    plat::WParam wParam;
    plat::LParam lParam;
    plat::LResult result;
  };
  const Case cases[] = {
      {msg::kDeviceEvent, 0x0000, 0, 1},
      {msg::kDeviceEvent, 0xC000, 0x0305, 1},
      {msg::kDeviceArrival, 7, 0, 1},
      {msg::kDeviceArrival, 1, 0, 1},
      {msg::kCustomizerApplyAll, 0, 0, 0},
      {msg::kCustomizerReload, 0, 0, 0},
      {msg::kCustomizerReloadAndApply, 0, 0, 0},
      {msg::kCustomizerNotice, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Window().WindowProc(c.message, c.wParam, c.lParam), c.result) << c.message;
  }
}

// Each row starts from the values the rows before it left; the defaults are
// 10 and 10, so the first row already has to write both fields.
TEST_F(EventsTest, SensitivityHalvesAreTakenEachOnItsOwn) {
  struct Case {
    std::uint32_t argument;
    std::int32_t x, y;
    bool changed;
  };
  const Case cases[] = {
      {0x0305, 5, 3, true},   {0x1514, 20, 3, true},  // Y 21 is out of range
      {0x0115, 20, 1, true},                          // X 21 is out of range
      {0x0A00, 20, 10, true}, {0x1515, 20, 10, false}, {0x0000, 20, 10, false},
  };
  for (const Case& c : cases) {
    world.log.Clear();
    const auto before = Received(customizer).size();
    Event(0xC000, c.argument);
    EXPECT_EQ(Current().Sensitivity_X, c.x) << std::hex << c.argument;
    EXPECT_EQ(Current().Sensitivity_Y, c.y) << std::hex << c.argument;
    EXPECT_EQ(SectionProfileInt(offsetof(ProfileRecord, Sensitivity_X)), c.x) << c.argument;
    EXPECT_EQ(SectionProfileInt(offsetof(ProfileRecord, Sensitivity_Y)), c.y) << c.argument;
    EXPECT_EQ(Received(customizer).size(), before + (c.changed ? 1 : 0)) << c.argument;
    if (c.changed) {
      EXPECT_EQ(Received(customizer).back().message, msg::kMouseChanged);
    }
    EXPECT_EQ(LinesStartingWith("Trace").size(), c.changed ? 1u : 0u) << c.argument;
  }
}

TEST_F(EventsTest, ReportIntervalAndCpiLevelAreRecorded) {
  struct Case {
    std::uint32_t eventClass, argument;
    std::int32_t pollingRate, cpiStep;
  };
  Customize([](ProfileData& block) {
    block.Profiles[0].PollingRate = 3;
    block.Profiles[0].CpiStep = 0;
    block.Profiles[0].CpiLevel_X[2] = 20;
  });
  const Case cases[] = {
      {0x0500, 4, 1, 0}, {0x0500, 9, 1, 0}, {0x0500, 5, 1, 0},  // 5 has no code: kept
      {0x0508, 8, 0, 0}, {0x0500, 2, 2, 0}, {0x05FF, 1, 3, 0}, {0x0700, 0, 3, 0},
      {0x0700, 9, 3, 0}, {0x0700, 8, 3, 7}, {0x0700, 3, 3, 2},
  };
  for (const Case& c : cases) {
    Event(c.eventClass, c.argument);
    EXPECT_EQ(Current().PollingRate, c.pollingRate) << c.eventClass << " " << c.argument;
    EXPECT_EQ(Current().CpiStep, c.cpiStep) << c.eventClass << " " << c.argument;
  }
  EXPECT_EQ(ConfigValue("OSDData", "Message"), "CPI: 1800");
  const auto toOsd = Received(osdWindow);
  ASSERT_FALSE(toOsd.empty());
  EXPECT_EQ(toOsd.back().message, msg::kOsdShow);
  EXPECT_EQ(toOsd.back().wParam, 50u);
  // 4, 5, 8, 2 and 1 for the rate and 8 and 3 for the level count as changes.
  EXPECT_EQ(Received(customizer).size(), 7u);
  EXPECT_EQ(SectionProfileInt(offsetof(ProfileRecord, PollingRate)), 3);
  EXPECT_EQ(SectionProfileInt(offsetof(ProfileRecord, CpiStep)), 2);
}

TEST_F(EventsTest, TiltAndMediaArgumentsOutsideTheirRangesDoNothing) {
  const auto before = world.windowAccess.Calls().size();
  for (std::uint32_t argument : {0u, 2u, 254u}) Event(0x1000, argument);
  for (std::uint32_t code : {31u, 40u}) Event(0xF000, code);
  EXPECT_EQ(world.windowAccess.Calls().size(), before);
  EXPECT_TRUE(world.input.Lines().empty());
  Event(0xF000, 37);  // mute
  EXPECT_FALSE(world.input.Lines().empty());
}

TEST_F(EventsTest, CustomizerClassOpensTheCustomizerThroughACommand) {
  world.windows.RemoveWindow(customizer);
  world.shell.AddProgram(folder + "\\Brellcast.exe");
  Event(0xA000, 0);
  EXPECT_EQ(LinesStartingWith("ShellOpen"),
            std::vector<std::string>{"ShellOpen " + folder + "\\Brellcast.exe"});
}

TEST_F(EventsTest, ApplyWhileTheMouseIsAbsentAnswersAtOnce) {
  Send(msg::kDeviceArrival, 0, 0);
  world.log.Clear();
  const auto before = Received(customizer).size();
  Send(msg::kCustomizerApplyAll, 0, 0);
  // The block from the section, the pointer settings, the OSD settings (not
  // logged), the OSD program, the customizer.
  ExpectSequence(Lines(), {
                              "WaitForever " + std::string(names::kSharedMutex),
                              "ReleaseMutex " + std::string(names::kSharedMutex),
                              "SetDoubleClickTime 0",
                              "SwapMouseButton 0",
                              "RegQueryValue MouseSpeed",
                              "RegQueryValue MouseThreshold2",
                              "RegQueryValue MouseThreshold1",
                              "SetMouse 0 0 0",
                              "SetMouseSpeed 0",
                              "SetWheelScrollLines 0",
                              "BroadcastSettingChange 105 WheelScrollLines",
                              "SetMouseTrails 0",
                              "PostSettingChange 93",
                              "FindByTitle \"" + std::string(names::kOsdTitle) + "\"",
                              "Post \"" + std::string(names::kOsdTitle) + "\" 1326 0 591755418",
                              "FindByTitle \"QMX Driver Option\"",
                              "Post \"QMX Driver Option\" 1256 0 0",
                              "Trace OnApplyAllSetting  Send Enable OK/Apply Button",
                          });
  EXPECT_TRUE(LinesStartingWith("PostThread").empty());
  ASSERT_EQ(Received(customizer).size(), before + 1);
  EXPECT_EQ(Received(customizer).back().message, msg::kApplyDone);
  EXPECT_EQ(LinesStartingWith("Trace"),
            std::vector<std::string>{"Trace OnApplyAllSetting  Send Enable OK/Apply Button"});
  // The OSD program heard of its settings.
  const auto toOsd = Received(osdWindow);
  ASSERT_FALSE(toOsd.empty());
  EXPECT_EQ(toOsd.back().message, msg::kOsdSettingsChanged);
  EXPECT_EQ(toOsd.back().lParam, static_cast<plat::LParam>(0x2345789A));
}

TEST_F(EventsTest, ApplyWithTheMouseUploadsThenAnswersFromTheThread) {
  Customize([](ProfileData& block) { block.PendingUpload[0] = 1; });
  Send(msg::kCustomizerApplyAll, 0, 0);
  ASSERT_TRUE(WaitForLine("Trace Thread Send Enable OK/Apply Button"));
  EXPECT_EQ(LinesStartingWith("Driver SetFeature 0D 01").size(), 1u);  // profile 1's buttons
  EXPECT_TRUE(LinesStartingWith("Driver SetFeature 0D 02").empty());
  EXPECT_EQ(Received(customizer).back().message, msg::kApplyDone);
}

// With acceleration off, the apply clears what the registry holds and the
// current profile's row in the monitor's block; with it on, the row stays.
TEST_F(EventsTest, ApplyWritesTheClearedAccelerationBackIntoTheBlock) {
  for (std::int32_t flag : {1, 0}) {
    world.registry.SetString(plat::RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed",
                             "1");
    Customize([flag](ProfileData& block) {
      block.Profiles[0].AccelerationFlag = flag;
      block.Profiles[0].Acceleration = 8;
    });
    Send(msg::kCustomizerReloadAndApply, 0, 0);
    EXPECT_EQ(Current().Acceleration, flag == 1 ? 8 : 0) << flag;
    EXPECT_EQ(LinesStartingWith("SetMouse "),
              std::vector<std::string>{flag == 1 ? "SetMouse 0 0 1" : "SetMouse 0 0 0"});
  }
}

// Any event code, with any current profile, touches nothing but the current
// profile's record (before and after a switch), the current index and the
// change flags; the sanitizer build also catches a stray read or write.
TEST_F(EventsTest, EveryEventCodeStaysInsideTheBlock) {
  std::mt19937 random(1234);
  const std::int32_t profiles[] = {-1, 0, 4, 5, 7, -2147483647 - 1};
  auto before = std::make_unique<ProfileData>();
  for (int round = 0; round < 3000; ++round) {
    const std::int32_t current = profiles[random() % 6];
    Customize([&](ProfileData& block) {
      block.CurrentProfile = current;
      if (current >= 0 && current < 5) {
        ProfileRecord& profile = block.Profiles[current];
        profile.CpiStep = static_cast<std::int32_t>(random());
        profile.MacroKeyInfo[random() % 16].FunctionType = static_cast<std::uint8_t>(random());
      }
    });
    std::memcpy(before.get(), &Window().WorkingBlock(), sizeof(ProfileData));
    // Mostly the known classes (their low byte free where it is free) and
    // arguments near their ranges, so that every route is taken often.
    const std::uint32_t classes[] = {0x7F00, 0x1000, 0x7000, 0x4000, 0x5000, 0x6000,
                                     0xA000, 0x0700, 0x0500, 0xC000, 0xF000, 0};
    std::uint32_t eventClass = classes[random() % 12];
    if (eventClass == 0) eventClass = random() & 0xFFFF;
    if ((eventClass & 0x0F00) == 0x0700 || (eventClass & 0xF000) == 0x6000 ||
        eventClass == 0x7000 || eventClass == 0x0500) {
      eventClass |= random() & 0xFF;
    }
    const std::uint32_t argument = random() % 4 == 0 ? random() & 0xFFFF : random() & 0x1FF;
    Event(eventClass, argument);

    const ProfileData& after = Window().WorkingBlock();
    for (int i = 0; i < kProfileCount; ++i) {
      if (i == before->CurrentProfile || i == after.CurrentProfile) continue;
      ASSERT_EQ(std::memcmp(&before->Profiles[i], &after.Profiles[i], sizeof(ProfileRecord)), 0)
          << "profile " << i << " changed by " << std::hex << eventClass << " " << argument;
    }
    ASSERT_EQ(after.MouseType, before->MouseType);
    ASSERT_EQ(after.MouseColor, before->MouseColor);
    ASSERT_EQ(std::memcmp(after.Reserved, before->Reserved, sizeof after.Reserved), 0);
  }
}

}  // namespace
}  // namespace monitor_test

namespace monitor_test {
namespace {

// Arrival and removal codes in each state of the mouse: only an arrival while
// not connected and a removal while not removed do anything.
TEST_F(MonitorTest, DeviceCodesInEveryState) {
  struct Case {
    DeviceStateValue before;
    plat::WParam kind;  // wParam of 1326: 1 arrival, 0 removal, else neither
    DeviceStateValue after;
  };
  const Case cases[] = {
      {kDeviceNotFound, 1, kDeviceConnected},  {kDeviceNotFound, 0, kDeviceRemoved},
      {kDeviceNotFound, 2, kDeviceNotFound},   {kDeviceNotFound, 3, kDeviceNotFound},
      {kDeviceConnected, 1, kDeviceConnected}, {kDeviceConnected, 0, kDeviceRemoved},
      {kDeviceConnected, 2, kDeviceConnected}, {kDeviceRemoved, 1, kDeviceConnected},
      {kDeviceRemoved, 0, kDeviceRemoved},     {kDeviceRemoved, 3, kDeviceRemoved},
  };
  for (const Case& c : cases) {
    driver.present = c.before == kDeviceConnected ? 1 : 0;
    Start();
    if (c.before == kDeviceRemoved) Send(msg::kDeviceArrival, 0, 0);
    ASSERT_EQ(app->Process().DeviceState, c.before);
    world.log.Clear();
    Send(msg::kDeviceArrival, c.kind, 0);
    EXPECT_EQ(app->Process().DeviceState, c.after) << c.before << " " << c.kind;
    const bool arrived = c.after == kDeviceConnected && c.before != kDeviceConnected;
    const bool removed = c.after == kDeviceRemoved && c.before != kDeviceRemoved;
    EXPECT_EQ(LinesStartingWith("Sleep 1000").size(), arrived ? 1u : 0u) << c.before << c.kind;
    EXPECT_EQ(LinesStartingWith("Driver Close_FeatureDevice").size(), removed ? 1u : 0u)
        << c.before << " " << c.kind;
    world.windows.DestroyFrame(Handle());
    app->ExitInstance();
    app.reset();
  }
}

TEST_F(MonitorTest, ApplyAnswerWithoutACustomizerIsOnlyTraced) {
  driver.present = 0;
  Start();
  world.log.Clear();
  Send(msg::kCustomizerApplyAll, 0, 0);
  ExpectSequence(LinesStartingWith("Trace"),
                 {"Trace OnApplyAllSetting Don't find Pell Option Dialog",
                  "Trace OnApplyAllSetting  Send Enable OK/Apply Button"});
}

}  // namespace
}  // namespace monitor_test
