// qmxprofile.exe beside the real monitor: its dry run of the upload is,
// write for write, what the virtual mouse logs when the monitor uploads the
// same profile; `live` reads the running monitor's block and nothing else.
#include <sstream>
#include <vector>

#include "ConsoleProgram.h"
#include "Files.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

std::wstring Utf16(const std::string& ansi) {
  std::wstring wide(ansi.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0],
                                         static_cast<int>(wide.size()));
  wide.resize(length > 0 ? length - 1 : 0);
  return wide;
}

class Qmxprofile : public MonitorTest {
 protected:
  // The profile of the upload tests' file `source` alone in on-board slot
  // `slot`, current; the other profiles are missing (the defaults).
  void LayProfileInSlot(int source, int slot) {
    FolderProfiles profiles;
    profiles.files[slot - 1] = UploadProfiles().files[source];
    profiles.currentProfile = slot - 1;
    profiles.Lay(folder);
    ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));
  }

  std::string ProfilePath(int slot) const {
    return folder.File("config\\Default" + std::to_string(slot - 1) + ".gmp");
  }

  void ExpectDryRunIsTheUpload(int source, int slot) {
    LayProfileInSlot(source, slot);
    const ConsoleRun dryRun = RunConsoleProgram(
        BuiltTool("qmxprofile.exe"),
        "upload --hex --slot " + std::to_string(slot) + " \"" + ProfilePath(slot) + "\"");
    ASSERT_TRUE(dryRun.ran);
    ASSERT_EQ(dryRun.exitCode, 0u);
    const std::vector<std::string> expected = Lines(dryRun.out);
    ASSERT_GT(expected.size(), 20u) << dryRun.out;

    folder.SetMousePresent(true);
    ChildProcess& monitor = StartMonitor();
    ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
    const DWORD bound = static_cast<DWORD>(expected.size() * 100 + 15000);
    ASSERT_TRUE(
        WaitFor([&] { return folder.MouseLog().Writes().size() >= expected.size(); }, bound, 100))
        << folder.MouseLog().Text();
    const std::vector<DriverCall> writes = folder.MouseLog().Writes();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(HexLine(writes[i]), expected[i]) << "write " << i;
    }
    EXPECT_EQ(writes.size(), expected.size()) << folder.MouseLog().Text();
  }

  PointerRegistrySaver savedRegistry_;
};

TEST_F(Qmxprofile, UploadHexIsWhatTheMouseReceivesInSlot1) { ExpectDryRunIsTheUpload(0, 1); }

TEST_F(Qmxprofile, UploadHexIsWhatTheMouseReceivesInSlot3) { ExpectDryRunIsTheUpload(2, 3); }

// The file import writes is read by the system's profile functions, in the
// monitor, to the very record the exported file gave: texts that only keep
// their blanks in quotes included.
TEST_F(Qmxprofile, ExportThenImportGivesAFileTheMonitorLoadsToTheSameBlock) {
  FolderProfiles profiles = UploadProfiles();
  ProfileFile quoted;
  quoted.TextAs("ProFileName", "\"  Blanks around  \"", "  Blanks around  ")
      .TextAs("GameFile", "'\"C:\\Games\\Quoted.exe\"'", "\"C:\\Games\\Quoted.exe\"")
      .Int("CpiLevel_X3", 300)
      .Button(0, ButtonRecord(0, 16).Name("Quoted").Repeat(2).Action(0, 0x04, 1, 1280));
  profiles.files[4] = quoted;
  profiles.Lay(folder);
  const PointerRegistry registry = QuietPointerRegistry();
  ASSERT_TRUE(SetPointerRegistry(registry));

  const std::string file = folder.File("config\\Default4.gmp");
  const std::string json = folder.File("profile.json");
  const ConsoleRun exported =
      RunConsoleProgram(BuiltTool("qmxprofile.exe"), "export \"" + file + "\"");
  ASSERT_TRUE(exported.ran);
  ASSERT_EQ(exported.exitCode, 0u);
  ASSERT_TRUE(WriteFileText(json, exported.out));
  ASSERT_TRUE(DeleteFileA(file.c_str()));
  const ConsoleRun imported =
      RunConsoleProgram(BuiltTool("qmxprofile.exe"), "import \"" + json + "\" -o \"" + file + "\"");
  ASSERT_TRUE(imported.ran);
  ASSERT_EQ(imported.exitCode, 0u);

  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  Bytes section;
  std::string error;
  ASSERT_TRUE(ReadSharedSection(&section, &error)) << error;
  EXPECT_TRUE(BlocksEqual(profiles.Expected(registry), section));
}

TEST_F(Qmxprofile, LiveSaysSoWhenNoMonitorRuns) {
  const ConsoleRun live = RunConsoleProgram(BuiltTool("qmxprofile.exe"), "live");
  ASSERT_TRUE(live.ran);
  EXPECT_EQ(live.exitCode, 3u);
  EXPECT_EQ(live.out, "");
}

TEST_F(Qmxprofile, LiveShowsTheRunningMonitorsProfilesAndLeavesTheSectionAsItWas) {
  LayProfileInSlot(0, 2);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  Bytes before;
  std::string error;
  ASSERT_TRUE(ReadSharedSection(&before, &error)) << error;

  const ConsoleRun live = RunConsoleProgram(BuiltTool("qmxprofile.exe"), "live");
  ASSERT_TRUE(live.ran);
  EXPECT_EQ(live.exitCode, 0u);
  const std::vector<std::string> lines = Lines(live.out);
  ASSERT_EQ(lines.size(), 6u) << live.out;
  EXPECT_EQ(lines[0].rfind("Current profile: 1 \"", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Profile 0 \"Default1\": CPI 720/720 1440/1440 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[5].rfind("Profile 4 \"Default5\": CPI ", 0), 0u) << lines[5];

  const ConsoleRun watch = RunConsoleProgram(BuiltTool("qmxprofile.exe"), "live --watch --polls 2");
  ASSERT_TRUE(watch.ran);
  EXPECT_EQ(watch.exitCode, 0u);
  EXPECT_EQ(watch.out, live.out) << "nothing changed while watching";

  Bytes after;
  ASSERT_TRUE(ReadSharedSection(&after, &error)) << error;
  EXPECT_TRUE(before == after);
}

// A profile switch on the mouse while `live --watch` runs: the monitor
// writes the new current profile into the section, and the watch prints it.
// The watch would go on for 20 s; the test ends it once it has seen enough.
TEST_F(Qmxprofile, LiveWatchPrintsAProfileSwitchMadeOnTheMouse) {
  LayProfileInSlot(0, 2);
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);

  ConsoleProgram watch(BuiltTool("qmxprofile.exe"), "live --watch --polls 40");
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(WaitFor([&] { return Lines(watch.Output()).size() >= 6; }))
      << "the first copy: " << watch.Output();
  ASSERT_EQ(Vmousectl("event 0x7000 3"), 0u);
  const std::string change = "changed CurrentProfile: 1 -> 2";
  EXPECT_TRUE(WaitFor([&] { return watch.Output().find(change) != std::string::npos; }))
      << watch.Output();
  EXPECT_EQ(Lines(watch.Output())[0].rfind("Current profile: 1 ", 0), 0u) << watch.Output();
}

// The fault of a watch that kept the section and its lock open: a monitor
// started while it ran found the lock already there and made no window.
TEST_F(Qmxprofile, LiveWatchLetsAMonitorStartAgainAndFollowsIt) {
  LayProfileInSlot(0, 2);
  ChildProcess& first = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(first), nullptr);
  ConsoleProgram watch(BuiltTool("qmxprofile.exe"), "live --watch --polls 80");
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(WaitFor([&] { return Lines(watch.Output()).size() >= 6; })) << watch.Output();

  ASSERT_TRUE(CloseMonitor(first));
  const std::string gone = "The monitor is gone; watching for it to come back.";
  ASSERT_TRUE(WaitFor([&] { return watch.Output().find(gone) != std::string::npos; }))
      << watch.Output();
  ChildProcess& second = StartMonitor();
  EXPECT_NE(WaitForMonitorWindow(second), nullptr) << "the second monitor made no window";
  EXPECT_TRUE(WaitFor([&] {
    return watch.Output().find("A monitor is running again:\r\nCurrent profile: 1 ") !=
           std::string::npos;
  })) << watch.Output();
}

// A name outside ISO 8859-1 in the ANSI code page: the file gets that very
// name, as every other program that opens it by its ANSI name sees it, and
// the check for an existing file looks at it.
TEST_F(Qmxprofile, ImportNamesTheFileInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  LayProfileInSlot(0, 1);
  const ConsoleRun exported =
      RunConsoleProgram(BuiltTool("qmxprofile.exe"), "export \"" + ProfilePath(1) + "\"");
  ASSERT_EQ(exported.exitCode, 0u);
  const std::string json = folder.File("profile.json");
  ASSERT_TRUE(WriteFileText(json, exported.out));
  const std::string name = folder.File("Pr\xFC" "f\x80.gmp");  // "Prüf€.gmp" in code page 1252
  const std::string import = "import \"" + json + "\" -o \"" + name + "\"";
  ASSERT_EQ(RunConsoleProgram(BuiltTool("qmxprofile.exe"), import).exitCode, 0u);

  const std::wstring wide = L"Pr\u00FCf\u20AC.gmp";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((Utf16(folder.Path()) + L"\\" + wide).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no file of that name";
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), wide);
  const ConsoleRun again = RunConsoleProgram(BuiltTool("qmxprofile.exe"), import);
  EXPECT_EQ(again.exitCode, 1u) << "the existing file was not seen";
}

}  // namespace
}  // namespace e2e
