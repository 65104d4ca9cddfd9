// The setup program (qmx-monitor-<version>-setup.exe) and its uninstaller,
// run as a user runs them over a stand-in of the mouse software's folder:
// the virtual mouse as hiddriver.dll, the companion stand-ins, a lan.dll of
// its own, config.ini and profiles, and an earlier monitor (a stand-in that
// holds the single-instance mutex and owns the window "QMX Driver Monitor")
// started by an HKCU logon entry. tests/package/test_setup.sh names the
// setup program in QMX_SETUP_PROGRAM, in a fresh Wine prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CommandRun.h"
#include "Files.h"
#include "FolderContents.h"
#include "MonitorTest.h"
#include "RegistryValues.h"
#include "StartUpUpload.h"
#include "TestProfiles.h"
#include "TrayIconQuery.h"

namespace e2e {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kEarlierEntry[] = "Quillmarch Gaming Mouse";
constexpr char kOurEntry[] = "QMX Mouse Monitor";
constexpr char kCustomizerEntry[] = "Quillmarch Gaming Mouse Customizer";
constexpr char kOwnKey[] = "Software\\QMX Mouse Monitor";
constexpr char kSavedKey[] = "Software\\QMX Mouse Monitor\\Replaced logon entries";
constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QmxMouseMonitor";
constexpr char kUninstaller[] = "qmx-monitor-uninstall.exe";
// Setup waits 20 s for a monitor to end; a run may take that and more.
constexpr DWORD kSetupBoundMs = 60000;

std::string EnvironmentText(const char* name) {
  char text[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA(name, text, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(text, length) : std::string();
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The logs that the stand-ins and the virtual mouse write while they run.
bool WrittenWhileRunning(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0;
}

// The files setup writes or replaces.
bool IsSetupsFile(const std::string& name) {
  for (const char* file : {"monitor.exe", "monitor.exe.before-qmx", "qmxprofile.exe",
                           kUninstaller, "qmx-monitor-setup.ini"}) {
    if (name == file) return true;
  }
  return false;
}

// What setup may change in the registry and must leave as it is when it
// refuses.
struct RegistryState {
  bool earlierEntry = false, ourEntry = false, ownKey = false, uninstallKey = false;
  std::string earlierCommand;

  static RegistryState Read() {
    RegistryState state;
    state.earlierEntry = ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kEarlierEntry,
                                            &state.earlierCommand);
    std::string ignored;
    state.ourEntry = ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kOurEntry, &ignored);
    state.ownKey = RegistryKeyExists(HKEY_CURRENT_USER, kOwnKey);
    state.uninstallKey = RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey);
    return state;
  }
  bool operator==(const RegistryState& other) const {
    return earlierEntry == other.earlierEntry && ourEntry == other.ourEntry &&
           ownKey == other.ownKey && uninstallKey == other.uninstallKey &&
           earlierCommand == other.earlierCommand;
  }
};

class SetupProgram : public MonitorTest {
 protected:
  void SetUp() override {
    setup_ = EnvironmentText("QMX_SETUP_PROGRAM");
    if (setup_.empty()) GTEST_SKIP() << "no setup program: tests/package/test_setup.sh runs this";
    MonitorTest::SetUp();
    if (HasFatalFailure()) return;
    ClearRegistry();
    LayOutMouseSoftware();
  }

  void TearDown() override {
    if (setup_.empty()) return;
    MonitorTest::TearDown();
    ClearRegistry();
  }

  // The mouse software's folder as its own setup left it, with its monitor
  // named by its logon entry (not started).
  void LayOutMouseSoftware() {
    earlierMonitorBytes_ = ReadFileText(JoinPath(ProgramDirectory(), "earlier_monitor.exe"));
    ASSERT_FALSE(earlierMonitorBytes_.empty()) << "earlier_monitor.exe is missing";
    ASSERT_TRUE(WriteFileText(folder.File("monitor.exe"), earlierMonitorBytes_));
    ourLanBytes_ = ReadFileText(folder.File("lan.dll"));
    // Still a loadable DLL, with bytes of its own at the end.
    ASSERT_TRUE(WriteFileText(folder.File("lan.dll"),
                              ourLanBytes_ + "the mouse software's own tray texts"));
    UploadProfiles().Lay(folder);
    // What the monitor writes at start-up with the mouse present: the file
    // stays byte for byte the same while it runs.
    WritePrivateProfileStringA("Setting", "Device", "1", folder.File("config.ini").c_str());
    folder.SetMousePresent(true);
    earlierCommand_ = Quoted(folder.File("monitor.exe")) + " /tray";
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kEarlierEntry, earlierCommand_));
  }

  static void ClearRegistry() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      for (const char* entry : {kEarlierEntry, kOurEntry, kCustomizerEntry}) {
        DeleteRegistryValue(root, kRunKey, entry);
      }
      DeleteRegistryTree(root, kOwnKey);
    }
    DeleteRegistryTree(HKEY_CURRENT_USER, kUninstallKey);
  }

  // Starts the earlier monitor as its logon entry does; its process ID once
  // its window exists.
  DWORD StartEarlierMonitor(const std::string& arguments = "") {
    const DWORD id = StartCommandLine(earlierCommand_ + arguments, ProgramDirectory());
    EXPECT_NE(id, 0u) << "cannot start " << earlierCommand_;
    EXPECT_TRUE(WaitFor([&] { return FindWindowOfProcess(kMonitorTitle, id) != nullptr; }))
        << "the earlier monitor shows no window";
    return id;
  }

  CommandRun RunSetup(const std::string& switches) {
    return RunCommandLine(Quoted(setup_) + " " + switches, kSetupBoundMs);
  }
  std::string FolderSwitch() const { return "/D=" + folder.Path(); }

  // Runs the Apps & features entry's quiet uninstall. The NSIS uninstaller
  // copies itself to the temporary folder and goes on from there, so its
  // end shows only in what it does: its file and the entry are gone.
  void RunQuietUninstall() {
    std::string quiet;
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, "QuietUninstallString",
                                   &quiet));
    const CommandRun run = RunCommandLine(quiet, kSetupBoundMs);
    ASSERT_EQ(run.exitCode, 0u) << quiet << "\n" << run.standardError;
    ASSERT_TRUE(WaitFor(
        [&] {
          return !FileExists(folder.File(kUninstaller)) &&
                 !RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey);
        },
        30000, 100))
        << "the uninstaller did not finish";
  }

  // The process that owns the monitor window now, and its program file.
  static DWORD MonitorWindowProcess(std::string* program) {
    HWND window = FindWindowA(nullptr, kMonitorTitle);
    if (window == nullptr) return 0;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    char path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (process != nullptr) {
      if (QueryFullProcessImageNameA(process, 0, path, &length)) *program = path;
      CloseHandle(process);
    }
    return id;
  }

  // Our monitor runs from the folder: its window, its tray icon and the
  // upload at start-up.
  void ExpectOurMonitorRuns(DWORD processId) {
    HWND window = WaitForMonitorWindow(processId, 15000);
    ASSERT_NE(window, nullptr) << "no monitor window\n" << folder.MouseLog().Text();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(WaitFor([&] { return TrayIconShown(window); })) << "no tray icon";
    EXPECT_TRUE(StartUpUploadMatches(folder));
  }

  DWORD WaitForOurMonitor() {
    DWORD id = 0;
    std::string program;
    const bool started = WaitFor(
        [&] {
          id = MonitorWindowProcess(&program);
          return id != 0 && ReadFileText(program) == ReadFileText(OurMonitor());
        },
        15000, 100);
    EXPECT_TRUE(started) << "our monitor did not start (the window's program: " << program
                         << ")";
    return started ? id : 0;
  }

  static std::string OurMonitor() {
    return JoinPath(ProgramFolder::TemplateFolder(), "monitor.exe");
  }

  std::string setup_;
  std::string earlierMonitorBytes_, ourLanBytes_, earlierCommand_;
};

TEST_F(SetupProgram, SilentSetupTakesOverFromTheEarlierMonitorAndStartsOurs) {
  const DWORD earlier = StartEarlierMonitor();
  const FolderContents before = ReadFolderContents(folder.Path());

  const CommandRun run = RunSetup("/S " + FolderSwitch());
  ASSERT_EQ(run.exitCode, 0u) << run.standardError;
  EXPECT_EQ(run.standardError.find("administrator rights"), std::string::npos)
      << "a writable folder needs no elevation\n"
      << run.standardError;

  // The earlier monitor was asked to close, and ended.
  EXPECT_EQ(ReadFileText(folder.File("monitor.log")), "started\r\nclose\r\n");
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, earlier);
  EXPECT_TRUE(process == nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0);
  if (process != nullptr) CloseHandle(process);

  // Our programs are in place, the earlier monitor kept beside them, and the
  // mouse software's own files are untouched.
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), ReadFileText(OurMonitor()));
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe.before-qmx")), earlierMonitorBytes_);
#ifdef MONITOR_SHIPS_QMXPROFILE
  EXPECT_EQ(ReadFileText(folder.File("qmxprofile.exe")),
            ReadFileText(JoinPath(ProgramDirectory(), "qmxprofile.exe")));
#endif
  EXPECT_TRUE(FileExists(folder.File(kUninstaller)));
  // Everything else, lan.dll, config.ini and the profiles among it, is byte
  // for byte as before.
  ASSERT_TRUE(before.count("lan.dll") == 1 && before.count("config.ini") == 1 &&
              before.count("config\\Default0.gmp") == 1);
  EXPECT_EQ(FolderDifferences(before, ReadFolderContents(folder.Path()),
                              [](const std::string& name) {
                                return WrittenWhileRunning(name) || IsSetupsFile(name);
                              }),
            "");

  // The earlier logon entry is saved and gone; ours starts the folder's monitor.
  std::string value;
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kEarlierEntry, &value));
  ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kSavedKey, kEarlierEntry, &value));
  EXPECT_EQ(value, earlierCommand_);
  ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kOurEntry, &value));
  EXPECT_EQ(value, Quoted(folder.File("monitor.exe")));

  // Apps & features.
  const std::string uninstaller = Quoted(folder.File(kUninstaller));
  const struct {
    const char* name;
    std::string expected;
  } strings[] = {{"DisplayName", "QMX Mouse Monitor"},
                 {"DisplayVersion", MONITOR_VERSION},
                 {"Publisher", "the QMX Mouse Monitor developers"},
                 {"DisplayIcon", folder.File("monitor.exe") + ",0"},
                 {"InstallLocation", folder.Path()},
                 {"UninstallString", uninstaller},
                 {"QuietUninstallString", uninstaller + " /S"}};
  for (const auto& expected : strings) {
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, expected.name, &value))
        << expected.name << " is missing";
    EXPECT_EQ(value, expected.expected) << expected.name;
  }
  DWORD number = 0;
  EXPECT_TRUE(ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, "NoModify", &number));
  EXPECT_EQ(number, 1u);
  EXPECT_TRUE(ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, "NoRepair", &number));
  EXPECT_EQ(number, 1u);
  ASSERT_TRUE(ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize", &number));
  // In KB: at least our monitor.exe.
  EXPECT_GE(number * 1024, ReadFileText(OurMonitor()).size());

  ExpectOurMonitorRuns(WaitForOurMonitor());
}

// The visible dialog of the process: the setup window, whose title names
// the page shown.
BOOL CALLBACK MatchDialog(HWND window, LPARAM search) {
  auto* found = reinterpret_cast<std::pair<DWORD, HWND>*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (owner != found->first || !IsWindowVisible(window) || lstrcmpA(className, "#32770") != 0) {
    return TRUE;
  }
  found->second = window;
  return FALSE;
}

HWND DialogOfProcess(DWORD processId) {
  std::pair<DWORD, HWND> search{processId, nullptr};
  EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

std::string WindowTitle(HWND window) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

// The interactive setup as a user clicks through it: the folder page's
// Install, then Close once it has done its work.
TEST_F(SetupProgram, InteractiveSetupDoesTheSameWork) {
  StartEarlierMonitor();
  const DWORD id = StartCommandLine(Quoted(setup_) + " /NOSTART " + FolderSwitch(),
                                    ProgramDirectory());
  ASSERT_NE(id, 0u);
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
  ASSERT_NE(process, nullptr);
  const std::string caption = std::string("QMX Mouse Monitor ") + MONITOR_VERSION + " Setup";
  std::string titles;
  const bool ended = WaitFor(
      [&] {
        HWND window = DialogOfProcess(id);
        if (window != nullptr) {
          const std::string title = WindowTitle(window);
          if (titles.find(title) == std::string::npos) titles += title + "\n";
          // The pages' titles; a message box would be another dialog.
          if (title.rfind(caption, 0) == 0) PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
        return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
      },
      30000, 500);
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(process, &exitCode);
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  ASSERT_TRUE(ended) << "the setup window did not finish; it showed:\n" << titles;
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), ReadFileText(OurMonitor()));
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe.before-qmx")), earlierMonitorBytes_);
  std::string value;
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kOurEntry, &value));
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kSavedKey, kEarlierEntry, &value));
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(SetupProgram, MonitorStartsFromItsLogonEntryAsAtLogon) {
  const CommandRun run = RunSetup("/S /NOSTART " + FolderSwitch());
  ASSERT_EQ(run.exitCode, 0u) << run.standardError;
  Sleep(1000);
  std::string program;
  EXPECT_EQ(MonitorWindowProcess(&program), 0u) << "/NOSTART, yet " << program << " runs";

  std::string command;
  ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kOurEntry, &command));
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const DWORD monitor = StartCommandLine(command, windows);
  ASSERT_NE(monitor, 0u) << "cannot start the logon entry's command line " << command;
  ExpectOurMonitorRuns(monitor);
}

// Setup of the same build, or of the next version, over an installed one.
struct Upgrade {
  const char* name;
  const char* setupVariable;  // names the second setup program
};

void PrintTo(const Upgrade& upgrade, std::ostream* out) { *out << upgrade.name; }

class SetupProgramUpgrade : public SetupProgram, public ::testing::WithParamInterface<Upgrade> {};

// The version in a setup program's name, qmx-monitor-<version>-setup.exe.
std::string VersionOfSetup(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  const std::string prefix = "qmx-monitor-", suffix = "-setup.exe";
  if (name.size() <= prefix.size() + suffix.size()) return "";
  return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

TEST_P(SetupProgramUpgrade, KeepsTheUsersFilesAndTheMouseSoftwaresOwn) {
  const std::string second = EnvironmentText(GetParam().setupVariable);
  ASSERT_FALSE(second.empty()) << GetParam().setupVariable << " is not set";
  StartEarlierMonitor();
  ASSERT_EQ(RunSetup("/S " + FolderSwitch()).exitCode, 0u);
  WaitForOurMonitor();
  const FolderContents installed = ReadFolderContents(folder.Path());

  // Over the running monitor, which it closes.
  const CommandRun again =
      RunCommandLine(Quoted(second) + " /S " + FolderSwitch(), kSetupBoundMs);
  ASSERT_EQ(again.exitCode, 0u) << again.standardError;
  std::string version;
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion", &version));
  EXPECT_EQ(version, VersionOfSetup(second));
  // The programs and the uninstaller are replaced; everything else stays.
  const FolderContents upgraded = ReadFolderContents(folder.Path());
  EXPECT_EQ(FolderDifferences(installed, upgraded,
                              [](const std::string& name) {
                                return WrittenWhileRunning(name) || name == "monitor.exe" ||
                                       name == "qmxprofile.exe" || name == kUninstaller;
                              }),
            "");
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), ReadFileText(OurMonitor()));
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe.before-qmx")), earlierMonitorBytes_)
      << "an earlier setup's monitor.exe was kept in place of the mouse software's";
  EXPECT_FALSE(FileExists(folder.File("qmxprofile.exe.before-qmx")));
  std::string saved;
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kSavedKey, kEarlierEntry, &saved));
  EXPECT_EQ(saved, earlierCommand_);
  WaitForOurMonitor();

  // Uninstalling then gives back the mouse software's own monitor.
  RunQuietUninstall();
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), earlierMonitorBytes_);
}

INSTANTIATE_TEST_SUITE_P(, SetupProgramUpgrade,
                         ::testing::Values(Upgrade{"SameBuild", "QMX_SETUP_PROGRAM"},
                                           Upgrade{"NextVersion", "QMX_NEXT_SETUP_PROGRAM"}),
                         [](const ::testing::TestParamInfo<Upgrade>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SetupProgram, QuietUninstallPutsTheFolderAndTheLogonEntryBack) {
  StartEarlierMonitor();
  const FolderContents before = ReadFolderContents(folder.Path());
  ASSERT_EQ(RunSetup("/S " + FolderSwitch()).exitCode, 0u);
  ASSERT_NE(WaitForOurMonitor(), 0u);
  // The monitor has started its companions by now, which write their logs.
  ASSERT_TRUE(WaitForCompanionStart(kOsdProgram, 10000));

  RunQuietUninstall();
  std::string program;
  EXPECT_TRUE(WaitFor([&] { return MonitorWindowProcess(&program) == 0; }))
      << "the monitor still runs: " << program;
  EXPECT_EQ(FolderDifferences(before, ReadFolderContents(folder.Path()), WrittenWhileRunning),
            "");

  std::string value;
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kEarlierEntry, &value));
  EXPECT_EQ(value, earlierCommand_);
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kOurEntry, &value));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kOwnKey));
}

// The mouse's own monitor under another name, started by an unquoted HKLM
// entry (under Wine the user may change HKLM), beside an entry that starts
// the customizer, which setup leaves alone.
TEST_F(SetupProgram, MachineWideLogonEntryIsSavedAndPutBackAndTheCompanionsEntryIsLeft) {
  DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kEarlierEntry);
  ASSERT_TRUE(WriteFileText(folder.File("OemTray.exe"), earlierMonitorBytes_));
  const std::string machineCommand = folder.File("OemTray.exe") + " -min";
  const std::string customizerCommand = Quoted(folder.File("Brellcast.exe"));
  ASSERT_TRUE(
      WriteRegistryString(HKEY_LOCAL_MACHINE, kRunKey, kEarlierEntry, machineCommand));
  ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kCustomizerEntry,
                                  customizerCommand));

  const CommandRun run = RunSetup("/S /NOSTART " + FolderSwitch());
  ASSERT_EQ(run.exitCode, 0u) << run.standardError;
  std::string value;
  EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKey, kEarlierEntry, &value));
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, kSavedKey, kEarlierEntry, &value));
  EXPECT_EQ(value, machineCommand);
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kCustomizerEntry, &value));
  EXPECT_EQ(value, customizerCommand);
  EXPECT_EQ(ReadFileText(folder.File("OemTray.exe")), earlierMonitorBytes_);

  RunQuietUninstall();
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKey, kEarlierEntry, &value));
  EXPECT_EQ(value, machineCommand);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kOwnKey));
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kCustomizerEntry, &value));
}

TEST_F(SetupProgram, FolderWithoutLanDllGetsOursUntilUninstall) {
  ASSERT_TRUE(DeleteFileA(folder.File("lan.dll").c_str()));
  ASSERT_EQ(RunSetup("/S /NOSTART " + FolderSwitch()).exitCode, 0u);
  EXPECT_EQ(ReadFileText(folder.File("lan.dll")), ourLanBytes_);
  RunQuietUninstall();
  EXPECT_FALSE(FileExists(folder.File("lan.dll")));
}

// Without /D=, setup looks for the folder itself.
struct FolderSearch {
  const char* name;
  bool earlierMonitorRuns;
};

void PrintTo(const FolderSearch& search, std::ostream* out) { *out << search.name; }

class SetupProgramFindsTheFolder : public SetupProgram,
                                   public ::testing::WithParamInterface<FolderSearch> {};

TEST_P(SetupProgramFindsTheFolder, WithoutD) {
  if (GetParam().earlierMonitorRuns) {
    StartEarlierMonitor();
    // Only the window can tell the folder now.
    DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kEarlierEntry);
  }
  const CommandRun run = RunSetup("/S /NOSTART");
  ASSERT_EQ(run.exitCode, 0u) << run.standardError;
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), ReadFileText(OurMonitor()));
}

INSTANTIATE_TEST_SUITE_P(, SetupProgramFindsTheFolder,
                         ::testing::Values(FolderSearch{"FromTheRunningMonitorsWindow", true},
                                           FolderSearch{"FromTheLogonEntry", false}),
                         [](const ::testing::TestParamInfo<FolderSearch>& info) {
                           return std::string(info.param.name);
                         });

// A refused or failed setup says why, fails, and changes nothing.
struct Refusal {
  const char* name;
  const char* removed;       // a file of the folder taken away first, or null
  const char* heldOpen;      // a file of the folder that cannot be moved, or null
  const char* monitorArgs;   // the earlier monitor runs with these, or null
  const char* switches;      // besides /S and /D=
  bool namesTheFolder;       // false: no /D=, and no logon entry to find it by
  const char* message;       // part of what setup says
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class SetupProgramRefuses : public SetupProgram, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SetupProgramRefuses, AndChangesNothing) {
  const Refusal& refusal = GetParam();
  if (refusal.removed != nullptr) {
    ASSERT_TRUE(DeleteFileA(folder.File(refusal.removed).c_str()));
  }
  HANDLE held = INVALID_HANDLE_VALUE;
  if (refusal.heldOpen != nullptr) {
    ASSERT_TRUE(WriteFileText(folder.File(refusal.heldOpen), "the mouse software's own"));
    // Open without FILE_SHARE_DELETE: nobody can rename it meanwhile.
    held = CreateFileA(folder.File(refusal.heldOpen).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  DWORD earlier = 0;
  if (refusal.monitorArgs != nullptr) earlier = StartEarlierMonitor(refusal.monitorArgs);
  if (!refusal.namesTheFolder) DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kEarlierEntry);
  const FolderContents before = ReadFolderContents(folder.Path());
  const RegistryState registry = RegistryState::Read();

  const std::string folderSwitch = refusal.namesTheFolder ? " " + FolderSwitch() : "";
  const CommandRun run = RunSetup(std::string("/S ") + refusal.switches + folderSwitch);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  EXPECT_NE(run.exitCode, 0u);
  EXPECT_NE(run.exitCode, STILL_ACTIVE) << "setup did not end";
  EXPECT_NE(run.standardError.find(refusal.message), std::string::npos) << run.standardError;
  EXPECT_NE(run.standardError.find("nothing was changed"), std::string::npos)
      << run.standardError;
  EXPECT_EQ(FolderDifferences(before, ReadFolderContents(folder.Path()), WrittenWhileRunning),
            "");
  EXPECT_TRUE(RegistryState::Read() == registry) << "the registry changed";
  if (earlier != 0) {
    EXPECT_NE(FindWindowOfProcess(kMonitorTitle, earlier), nullptr)
        << "the monitor that does not end is gone";
  }
}

INSTANTIATE_TEST_SUITE_P(
    , SetupProgramRefuses,
    ::testing::Values(
        Refusal{"FolderWithoutHiddriverDll", "hiddriver.dll", nullptr, nullptr, "/NOSTART", true,
                "holds no hiddriver.dll"},
        Refusal{"MonitorThatDoesNotEnd", nullptr, nullptr, " --stay", "", true,
                "did not end within 20 seconds"},
        Refusal{"NoFolderFound", nullptr, nullptr, nullptr, "/NOSTART", false,
                "found no folder"}
#ifdef MONITOR_SHIPS_QMXPROFILE
        // monitor.exe is in place by then, and is put back.
        ,
        Refusal{"FileThatCannotBeReplaced", nullptr, "qmxprofile.exe", nullptr, "/NOSTART", true,
                "could not put its files in place"}
#endif
        ),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(SetupProgram, ForceAcceptsAFolderWithoutHiddriverDll) {
  ASSERT_TRUE(DeleteFileA(folder.File("hiddriver.dll").c_str()));
  const CommandRun run = RunSetup("/S /NOSTART /FORCE " + FolderSwitch());
  ASSERT_EQ(run.exitCode, 0u) << run.standardError;
  EXPECT_EQ(ReadFileText(folder.File("monitor.exe")), ReadFileText(OurMonitor()));
}

// Wine has no UAC, and its folders are writable for the user unless the
// file system says no: the script makes QMX_UNWRITABLE_FOLDER (with a
// hiddriver.dll) unwritable there. Setup starts itself again with the runas
// verb and the same switches; under Wine that run cannot write either, and
// its failure comes back.
TEST_F(SetupProgram, UnwritableFolderStartsSetupAgainWithRunasAndTheSameSwitches) {
  const std::string unwritable = EnvironmentText("QMX_UNWRITABLE_FOLDER");
  ASSERT_FALSE(unwritable.empty()) << "QMX_UNWRITABLE_FOLDER is not set";
  ASSERT_FALSE(WriteFileText(JoinPath(unwritable, "probe.tmp"), "x"))
      << unwritable << " is writable";
  const FolderContents before = ReadFolderContents(unwritable);
  const RegistryState registry = RegistryState::Read();

  const CommandRun run = RunSetup("/S /NOSTART /FORCE /D=" + unwritable);
  EXPECT_EQ(run.exitCode, 2u) << run.standardError;
  EXPECT_NE(run.standardError.find("starting again with administrator rights: " +
                                   Quoted(setup_) + " /S /FORCE /NOSTART /ELEVATED /D=" +
                                   unwritable + "\r\n"),
            std::string::npos)
      << run.standardError;
  EXPECT_NE(run.standardError.find("with administrator rights did not complete (exit code 2)"),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(FolderDifferences(before, ReadFolderContents(unwritable), WrittenWhileRunning), "");
  EXPECT_TRUE(RegistryState::Read() == registry) << "the registry changed";
}

}  // namespace
}  // namespace e2e
