// Start-up, single instance and shutdown of the monitor, as the portable
// backend records them.
#include "shell/AppFolder.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

// The lines of the record that name the steps of start-up and shutdown.
std::vector<std::string> Steps(const std::vector<std::string>& lines) {
  // The whole first word of a record line must equal one of these, so "Post" doesn't let
  // "PostThread" through and "Close" matches handle closes only. A line whose word is absent from
  // the list, such as "Sleep 250", is dropped without a failure: a new kind of step is checked by
  // the sequences below only once its word is added here.
  static const std::vector<std::string> kStepWords = {"CreateMutex",
                                                      "CoInitialize",
                                                      "CoUninitialize",
                                                      "CreateFrame",
                                                      "InitCommonControls",
                                                      "LoadLibrary",
                                                      "FreeLibrary",
                                                      "RegOpenKey",
                                                      "RegCloseKey",
                                                      "CreateMapping",
                                                      "Unmap",
                                                      "Close",
                                                      "StartThread",
                                                      "PostThread",
                                                      "JoinThread",
                                                      "SetExStyle",
                                                      "Driver",
                                                      "SetTimer",
                                                      "KillTimer",
                                                      "NotifyIcon",
                                                      "WriteProfileString",
                                                      "SetDoubleClickTime",
                                                      "ShellOpen",
                                                      "ReleaseMutex",
                                                      "Post"};
  std::vector<std::string> steps;
  for (const std::string& line : lines) {
    // A line without a space, such as "CoInitialize", is taken whole: find then gives npos, and
    // substr up to npos runs to the end.
    const std::string word = line.substr(0, line.find(' '));
    if (std::find(kStepWords.begin(), kStepWords.end(), word) != kStepWords.end()) {
      steps.push_back(line);
    }
  }
  return steps;
}

// Prepares the settings file and the two registry keys but leaves Start to each test, because the
// driver's presence and the command tail must be set before start-up reads them.
class StartupTest : public MonitorTest {
 protected:
  StartupTest() {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
    world.registry.AddKey(plat::RegistryRoot::CurrentUser, "Control Panel\\Mouse");
    world.registry.AddKey(plat::RegistryRoot::CurrentUser, "Control Panel\\Desktop");
  }
};

// The Mouse key is opened twice but closed once here: the handle from the first open stays open
// until shutdown, whose list has the matching RegCloseKey. The same goes for the two CoInitialize
// lines, which pair with two CoUninitialize lines there. Since folder already ends in a backslash,
// the ShellOpen paths contain two in a row, and the comparison expects exactly that text.
TEST_F(StartupTest, WithTheMousePresentEveryStepRunsInItsOrder) {
  Start();
  ExpectSequence(
      Steps(world.log.Lines()),
      {
          "CreateMutex Quillmarch_7214_Gaming_Mouse_Normal_Monitor",
          "CoInitialize",
          "CreateFrame \"QMX Driver Monitor\" 0 2147483648 100 100 100 100",
          "CoInitialize",
          "InitCommonControls",
          "LoadLibrary " + folder + "lan.dll",
          "RegOpenKey HKEY_CURRENT_USER Control Panel\\Mouse",
          "LoadLibrary " + folder + "hiddriver.dll",
          // the current profile's pointer fields refreshed from the registry
          "RegOpenKey HKEY_CURRENT_USER Control Panel\\Mouse",
          "RegCloseKey HKEY_CURRENT_USER Control Panel\\Mouse",
          "RegOpenKey HKEY_CURRENT_USER Control Panel\\Desktop",
          "RegCloseKey HKEY_CURRENT_USER Control Panel\\Desktop",
          "CreateMutex Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object",
          "CreateMapping Quillmarch_7214_Gaming_Mouse_Normal_Share_Data 42796",
          "ReleaseMutex Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object",  // the first copy
          "StartThread 4096",
          "StartThread 4096",
          "SetExStyle \"QMX Driver Monitor\" 128",
          "Driver Set_VIDPID 1241 41240",
          "Driver Open_DevMonitor 1325 1326",
          "Driver Open_FeatureDevice",
          "Driver Open_ReportDevice",
          "SetTimer 500 2000",
          "SetTimer 502 200",
          "NotifyIcon 0 id=102 flags=7 msg=1036 window=" + std::to_string(Handle()) +
              " icon=524289 tip=Mouse",
          "WriteProfileString Setting Device 1",
          "SetDoubleClickTime 0",
          "ShellOpen " + folder + "\\HalvarOSD.exe",
          "ShellOpen " + folder + "\\Applets\\Nimbrel.exe",
          "ShellOpen " + folder + "\\Applets\\Quorvane.EXE",
      });
  // The connection state is kept in two places, the process data and the settings file, and both
  // have to agree after start-up.
  EXPECT_EQ(app->Process().DeviceState, kDeviceConnected);
  EXPECT_EQ(ConfigValue("Setting", "Device"), "1");
  EXPECT_EQ(app->Process().AppFolder, folder);
}

TEST_F(StartupTest, WithoutTheMouseThereIsNoIconNoTimerAndNoUpload) {
  driver.present = 0;
  // With "1" given, the missing customizer further down can only be due to the absent mouse, not
  // to a missing argument.
  world.process.SetCommandTail("1");
  Start();
  const auto steps = Steps(world.log.Lines());
  // The last six steps are compared as one run. As the profile write directly follows
  // Open_ReportDevice, the slice also shows that none of the timer and icon steps of a connected
  // start comes between them.
  const std::vector<std::string> tail(steps.end() - 6, steps.end());
  ExpectSequence(tail, {
                           "Driver Open_ReportDevice",
                           "WriteProfileString Setting Device 0",
                           "SetDoubleClickTime 0",
                           "ShellOpen " + folder + "\\HalvarOSD.exe",
                           "ShellOpen " + folder + "\\Applets\\Nimbrel.exe",
                           "ShellOpen " + folder + "\\Applets\\Quorvane.EXE",
                       });
  EXPECT_TRUE(LinesStartingWith("SetTimer").empty());
  EXPECT_TRUE(LinesStartingWith("NotifyIcon").empty());
  // "1" opens the customizer only when the mouse is there at start-up.
  EXPECT_TRUE(LinesStartingWith("ShellOpen " + folder + "\\Brellcast.exe").empty());
  // 5000 ms is beyond both periods a connected start uses, 2000 and 200, so a timer set by mistake
  // would have fired by now.
  world.windows.AdvanceTime(5000);
  EXPECT_TRUE(LinesStartingWith("PostThread").empty());
  EXPECT_EQ(app->Process().DeviceState, kDeviceNotFound);
}

// Timer 502 is set with a period of 200 ms and is killed at its first tick, which turns a
// repeating timer into a single request.
TEST_F(StartupTest, TheFirstUploadIsRequestedOnceAfter200Ms) {
  Start();
  world.log.Clear();
  // 199 ms and then 1 ms more test the exact limit: nothing may be posted at 199, and the request
  // must be there at 200.
  world.windows.AdvanceTime(199);
  EXPECT_TRUE(LinesStartingWith("PostThread").empty());
  world.windows.AdvanceTime(1);
  // The request goes to the settings thread's own queue, so its line carries that thread's id,
  // which is known only after Start.
  const std::string request =
      "PostThread " + std::to_string(app->Window()->Uploads().ThreadId()) + " 1649 2 0";
  ExpectSequence(LinesStartingWith("KillTimer"), {"KillTimer 502"});
  ExpectSequence(LinesStartingWith("PostThread"), {request});
  // The driver write is made by a worker thread, so it has to be waited for; advancing the
  // simulated time alone doesn't guarantee that the line is there yet.
  ASSERT_TRUE(WaitForLine("Driver SetFeature 02 01 00 00 00 00 00 FC"));
  // Another 3000 ms would hold fifteen more ticks of a 200 ms timer, and timer 500 passes its 2000
  // ms period as well. The list must still have the one request, so neither of them asks for a
  // second upload.
  world.windows.AdvanceTime(3000);
  ExpectSequence(LinesStartingWith("PostThread"), {request});
}

TEST_F(StartupTest, ArgumentOneOpensTheCustomizerWhenTheMouseIsPresent) {
  // Only the first character decides, so "1x" has to act just like "1".
  world.process.SetCommandTail("1x");
  world.shell.AddProgram(folder + "\\Brellcast.exe");
  Start();
  EXPECT_EQ(LinesStartingWith("ShellOpen " + folder + "\\Brellcast.exe").size(), 1u);
}

// What the shutdown names: the two worker threads and the monitor window.
struct ProcessIds {
  // The ids are kept as decimal text because they are mainly joined into expected record lines.
  std::string settingsThread;
  std::string macroThread;
  std::string window;
};

// Has to be called while the window object exists, since both thread ids are read through it.
// After shutdown there is nothing left to ask.
ProcessIds IdsOf(CMonitorWnd& monitor, plat::WindowHandle window) {
  return {std::to_string(monitor.Uploads().ThreadId()), std::to_string(monitor.Macros().ThreadId()),
          std::to_string(window)};
}

// The shutdown from its step after the customizer's close: what every way
// of ending the process runs, in this order, before the window object goes.
std::vector<std::string> ShutdownAfterTheCustomizer(const std::string& folder,
                                                    const ProcessIds& ids) {
  // Each worker is told to stop and is joined before what it uses goes away: the settings thread
  // ends before the driver's devices are closed and hiddriver.dll is freed, and both threads end
  // before the shared block is unmapped. The instance mutex goes last, so a new start still finds
  // a running instance until everything else is undone. The shared mutex is only closed here,
  // because start-up has already released it after the first copy.
  return {
      "PostThread " + ids.settingsThread + " 18 0 0",
      "JoinThread " + std::to_string(UploadWorker::kStopBoundMs),
      "Driver Close_FeatureDevice",
      "Driver Close_ReportDevice",
      "Driver Close_DevMonitor",
      "FreeLibrary " + folder + "hiddriver.dll",
      "PostThread " + ids.macroThread + " 18 0 0",
      "JoinThread " + std::to_string(MacroWorker::kStopBoundMs),
      "CoUninitialize",
      "Unmap Quillmarch_7214_Gaming_Mouse_Normal_Share_Data",
      "Close Quillmarch_7214_Gaming_Mouse_Normal_Share_Data",
      "Close Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object",
      "NotifyIcon 2 id=102 flags=0 msg=1036 window=" + ids.window + " icon=0 tip=",
      "FreeLibrary " + folder + "lan.dll",
      "CoUninitialize",
      "RegCloseKey HKEY_CURRENT_USER Control Panel\\Mouse",
      "ReleaseMutex Quillmarch_7214_Gaming_Mouse_Normal_Monitor",
      "Close Quillmarch_7214_Gaming_Mouse_Normal_Monitor",
  };
}

// head is taken by value, so the caller's list stays as it was while the tail is appended to the
// copy.
std::vector<std::string> Joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(StartupTest, ShutdownUndoesStartUpInItsOrder) {
  Start();
  // The first upload is brought to its driver write before the record is cleared. Otherwise its
  // "PostThread" and "Driver SetFeature" lines could fall among the shutdown steps. Timer 502 is
  // already killed by this tick, yet shutdown kills it again, which is why "KillTimer 502" is
  // still expected.
  world.windows.AdvanceTime(200);
  ASSERT_TRUE(WaitForLine("Driver SetFeature 02 01 00 00 00 00 00 FC"));
  world.windows.AddForeignWindow("QMX Driver Option");
  // Adding the windows in reverse shows that the closing order comes from the monitor's own list
  // and not from the order in which the windows were created.
  const char* companions[] = {
      "Quillmarch Gaming Mouse OSD MSN", "Quillmarch Gaming Mouse OSD SKYPE",
      "Quillmarch Gaming Mouse CPU RAM OSD", "Quillmarch Gaming Mouse Pop3",
      "Quillmarch_Gaming_Mouse_Normal_OSD"};  // the reverse of the order they are closed in
  for (const char* title : companions) world.windows.AddForeignWindow(title);
  world.log.Clear();
  // Taken before the close, as the window object and its workers can't be asked afterwards.
  const ProcessIds ids = IdsOf(Window(), Handle());
  Send(msg::kClose, 0, 0);
  // No message loop runs in this test, so the process's part of the shutdown is called by hand. In
  // LoopEndTest below, Run alone produces the same tail.
  app->ExitInstance();
  ExpectSequence(Steps(world.log.Lines()),
                 Joined(
                     {
                         "Post \"QMX Driver Monitor\" 16 0 0",
                         "KillTimer 500",
                         "KillTimer 502",
                         "Post \"QMX Driver Option\" 16 0 0",
                         "Post \"Quillmarch_Gaming_Mouse_Normal_OSD\" 16 0 0",
                         "Post \"Quillmarch Gaming Mouse Pop3\" 16 0 0",
                         "Post \"Quillmarch Gaming Mouse CPU RAM OSD\" 16 0 0",
                         "Post \"Quillmarch Gaming Mouse OSD SKYPE\" 16 0 0",
                         "Post \"Quillmarch Gaming Mouse OSD MSN\" 16 0 0",
                     },
                     ShutdownAfterTheCustomizer(folder, ids)));
  // The handle is turned back into a number from the text saved before the close.
  EXPECT_FALSE(world.shell.IconShown(std::stoul(ids.window), 102));
}

// Another program (here the OSD program, as it starts) posts a message that
// ends the message loop; the process's exit code is the loop's.
struct LoopEnd {
  // Becomes the last part of the test's name, so it must be unique and made of characters Google
  // Test accepts there, which excludes spaces.
  const char* name;
  std::uint32_t message;
  plat::WParam wParam;
  // For a quit message this is its wParam, while a close ends with 0. The case with 7 proves that
  // the code is passed on and isn't just a constant 0.
  int exitCode;
};

// Google Test finds this by argument-dependent lookup and prints the case's name in messages;
// without it, the struct would be shown as raw bytes.
void PrintTo(const LoopEnd& c, std::ostream* out) { *out << c.name; }

class LoopEndTest : public StartupTest, public ::testing::WithParamInterface<LoopEnd> {};

// Run covers start-up, loop and shutdown in one call, so the test can step in only through a
// program that start-up opens. Its callback posts the message before the loop begins, and the loop
// then finds it waiting.
TEST_P(LoopEndTest, TheWholeShutdownRunsBeforeTheWindowObjectGoes) {
  world.libraries.AddModule(folder + "hiddriver.dll", driver.Symbols());
  world.libraries.AddModule(folder + "lan.dll", {}, lanTexts);
  app = std::make_unique<CMonitorApp>(world.platform, kVendorId, kProductId);
  ProcessIds ids;
  // ids is captured by reference and filled while Run is under way, the only time the window
  // object exists. The expected list must therefore be built after Run has returned.
  world.shell.AddProgram(folder + "\\HalvarOSD.exe", [this, &ids] {
    const plat::WindowHandle window = world.windows.FindByTitle(names::kMonitorTitle);
    ids = IdsOf(Window(), window);
    world.windows.Post(window, GetParam().message, GetParam().wParam, 0);
  });
  EXPECT_EQ(app->Run(world.windows), GetParam().exitCode);

  const std::vector<std::string> lines = world.log.Lines();
  const auto loop = std::find(lines.begin(), lines.end(), "RunMessageLoop");
  // Stops the test here if the loop never ran, because loop + 1 below needs a real element.
  ASSERT_NE(loop, lines.end());
  // Only the lines after the loop's start are compared, so the start-up steps don't count. No
  // "Post" line is expected, since neither the customizer nor a companion window is open.
  ExpectSequence(Steps({loop + 1, lines.end()}), Joined({"KillTimer 500", "KillTimer 502"},
                                                        ShutdownAfterTheCustomizer(folder, ids)));
  // Sync objects, threads and tray pictures are counted separately, so a handle that shutdown
  // forgot shows up even if the order of steps is right.
  EXPECT_EQ(world.sync.OpenHandles(), 0u);
  EXPECT_EQ(world.threads.OpenHandles(), 0u);
  EXPECT_EQ(world.shell.OpenIcons(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, LoopEndTest,
                         ::testing::Values(LoopEnd{"Close", msg::kClose, 0, 0},
                                           LoopEnd{"Quit7", msg::kQuit, 7, 7},
                                           LoopEnd{"Quit0", msg::kQuit, 0, 0}),
                         [](const ::testing::TestParamInfo<LoopEnd>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MonitorTest, ASecondStartPostsTheCustomizerCommandOnlyWithArgumentOne) {
  struct Case {
    const char* commandTail;
    bool posts;
  };
  // "12" posts because its first character is 1, while " 1" doesn't because its first character is
  // a space: the tail is not trimmed.
  for (const Case& c :
       {Case{"1", true}, Case{"12", true}, Case{"", false}, Case{"2", false}, Case{" 1", false}}) {
    // Each case gets a platform of its own, so messages and handles from one case can't be counted
    // in the next.
    plat::PortablePlatform other;
    // An instance mutex that exists before Run is what makes this start the second one. The
    // foreign window with the monitor's title plays the running instance that receives the
    // command.
    other.sync.PreCreateMutex(names::kInstanceMutex);
    const plat::WindowHandle running = other.windows.AddForeignWindow(names::kMonitorTitle);
    other.process.SetCommandTail(c.commandTail);
    CMonitorApp second(other.platform, kVendorId, kProductId);
    EXPECT_EQ(second.Run(other.windows), 0) << c.commandTail;
    EXPECT_EQ(second.Window(), nullptr) << c.commandTail;
    const auto received = other.windows.ReceivedBy(running);
    // Has to be an ASSERT, as received[0] is read below. For the cases that don't post, it also
    // checks that nothing at all was sent.
    ASSERT_EQ(received.size(), c.posts ? 1u : 0u) << c.commandTail;
    if (c.posts) {
      EXPECT_EQ(received[0].message, msg::kCommand);
      EXPECT_EQ(received[0].wParam, msg::kCommandCustomizer);
      EXPECT_EQ(received[0].lParam, 0);
    }
    // Even the early exit must close the handle it got from opening the instance mutex.
    EXPECT_EQ(other.sync.OpenHandles(), 0u) << c.commandTail;
  }
}

TEST_F(MonitorTest, ASharedLockHeldByAnotherProgramEndsTheProcessCleanly) {
  // Start-up meets this lock after loading both libraries but before starting the threads and
  // opening the devices, so it fails halfway: there are things to undo, and others that must not
  // be undone.
  world.sync.PreCreateMutex(names::kSharedMutex);
  world.libraries.AddModule(folder + "hiddriver.dll", driver.Symbols());
  world.libraries.AddModule(folder + "lan.dll", {}, lanTexts);
  app = std::make_unique<CMonitorApp>(world.platform, kVendorId, kProductId);
  EXPECT_EQ(app->Run(world.windows), 0);
  // The partly created window undid only what it had done.
  EXPECT_TRUE(LinesStartingWith("StartThread").empty());
  EXPECT_TRUE(LinesStartingWith("JoinThread").empty());
  EXPECT_TRUE(LinesStartingWith("NotifyIcon").empty());
  EXPECT_TRUE(LinesStartingWith("Driver").empty());
  // The space after "Post" keeps "PostThread" lines out of this check.
  EXPECT_TRUE(LinesStartingWith("Post ").empty());
  EXPECT_EQ(LinesStartingWith("CoInitialize").size(), LinesStartingWith("CoUninitialize").size());
  // One for lan.dll and one for hiddriver.dll, both loaded before the lock is tried.
  EXPECT_EQ(LinesStartingWith("FreeLibrary").size(), 2u);
  EXPECT_EQ(LinesStartingWith("RunMessageLoop").size(), 0u);
  EXPECT_EQ(world.sync.OpenHandles(), 0u);
  app.reset();
}

TEST_F(MonitorTest, WithoutAUsableDriverLibraryTheMouseCountsAsAbsent) {
  // One missing export is enough to reject the whole library: not a single driver function is
  // called, rather than only the missing one being avoided.
  missingExport = "WriteUSB";
  Start();
  EXPECT_TRUE(LinesStartingWith("Driver").empty());
  EXPECT_EQ(app->Process().DeviceState, kDeviceNotFound);
  EXPECT_EQ(ConfigValue("Setting", "Device"), "0");
}

// The backslash is kept so that callers can append a file name directly, as in folder + "lan.dll".
// A path in the drive's root gives "C:\", and an empty path gives an empty folder.
TEST(AppFolder, KeepsDriveAndFolderWithTheirBackslash) {
  EXPECT_EQ(AppFolderFromModulePath("C:\\Tools\\Mouse\\monitor.exe"), "C:\\Tools\\Mouse\\");
  EXPECT_EQ(AppFolderFromModulePath("C:\\monitor.exe"), "C:\\");
  EXPECT_EQ(AppFolderFromModulePath(""), "");
}

TEST(AppFolder, OnlyTheFirstCharacterOfTheCommandLineCounts) {
  for (const char* yes : {"1", "12", "1x"}) EXPECT_TRUE(OpensCustomizerAtStart(yes)) << yes;
  for (const char* no : {"", "2", " 1", "x1"}) EXPECT_FALSE(OpensCustomizerAtStart(no)) << no;
  // A null command line counts as no argument, just like an empty one.
  EXPECT_FALSE(OpensCustomizerAtStart(nullptr));
}

}  // namespace
}  // namespace monitor_test
