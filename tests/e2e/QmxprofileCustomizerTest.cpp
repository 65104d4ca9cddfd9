// qmxprofile.exe as the customizer of the real monitor: `apply` and `switch`
// reach the virtual mouse byte for byte as `upload --hex` prints them, the
// OSD program gets the notice, a running customizer makes them refuse, a
// backup restores what it saved, and a lock held too long, a lock abandoned
// and a monitor that ends during the wait each end with their message.
#include <algorithm>
#include <sstream>
#include <vector>

#include "ConsoleProgram.h"
#include "CustomizerStandIn.h"
#include "Files.h"
#include "RunningMonitorTest.h"
#include "SharedSection.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

constexpr std::size_t kProfileOffset = 4;
constexpr std::size_t kProfileSize = 8456;
constexpr DWORD kArrivalUploadBoundMs = 20000;

// One command of an upload and the data packets after it.
using Group = std::vector<std::string>;

std::vector<Group> Groups(const std::vector<std::string>& writes) {
  std::vector<Group> groups;
  for (const std::string& write : writes) {
    if (write.rfind("SetFeature ", 0) == 0 || groups.empty()) groups.emplace_back();
    groups.back().push_back(write);
  }
  return groups;
}

// "0C02": the command's code and argument, as the line begins after its name.
std::string CommandOf(const Group& group) { return group[0].substr(11, 4); }

std::string Hex2(int value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Profile slot's settings block, and its button table with the macros after it.
Group SettingsGroupOf(const std::vector<Group>& groups, int slot) {
  for (const Group& group : groups) {
    if (CommandOf(group) == "0C" + Hex2(slot)) return group;
  }
  return {};
}
Group ButtonGroupOf(const std::vector<Group>& groups, int slot) {
  Group data;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (CommandOf(groups[i]) != "0D" + Hex2(slot)) continue;
    data = groups[i];
    for (std::size_t next = i + 1; next < groups.size() && CommandOf(groups[next]).rfind("0F", 0) == 0;
         ++next) {
      data.insert(data.end(), groups[next].begin(), groups[next].end());
    }
  }
  return data;
}
int ButtonTables(const std::vector<Group>& groups) {
  int tables = 0;
  for (const Group& group : groups) tables += CommandOf(group).rfind("0D", 0) == 0 ? 1 : 0;
  return tables;
}

class QmxprofileCustomizer : public RunningMonitorTest {
 protected:
  // Its output with the console's line ends made "\n". The upload profiles
  // leave keys out on purpose, so `apply` takes them with --force.
  ConsoleRun Qmx(const std::string& arguments, DWORD boundMs = 60000) {
    ConsoleRun run = RunConsoleProgram(BuiltTool("qmxprofile.exe"), arguments, boundMs);
    run.out = WithoutCarriageReturns(run.out);
    run.err = WithoutCarriageReturns(run.err);
    return run;
  }
  static std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  // The upload profiles laid out, profile 0 current, the monitor started
  // with the mouse; once its arrival upload has ended.
  void StartWithUploadProfiles() {
    profiles_ = UploadProfiles();
    profiles_.currentProfile = 0;
    profiles_.Lay(folder);
    ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));
    ASSERT_NE(LaunchMonitor(true), nullptr);
    // An upload of these profiles is some seconds of the mouse's own waits,
    // more on a loaded machine.
    ASSERT_GE(WaitForCommand(ActiveProfileCommand(0), 0, kArrivalUploadBoundMs), 0)
        << folder.MouseLog().Text();
  }

  // The writes the mouse received from call `from` on.
  std::vector<std::string> WritesSince(std::size_t from) const {
    const VirtualMouseLog log = folder.MouseLog();
    std::vector<std::string> writes;
    for (std::size_t i = from; i < log.Calls().size(); ++i) {
      if (log.Calls()[i].IsWrite()) writes.push_back(HexLine(log.Calls()[i]));
    }
    return writes;
  }
  std::size_t CallsSoFar() const { return folder.MouseLog().Calls().size(); }

  Bytes Section() {
    Bytes section;
    std::string error;
    EXPECT_TRUE(ReadSharedSection(&section, &error)) << error;
    return section;
  }

  FolderProfiles profiles_;
  PointerRegistrySaver savedRegistry_;
};

TEST_F(QmxprofileCustomizer, ApplySendsTheProfileAsUploadHexPrintsItAndNothingOfTheOthers) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  // The third upload profile, with its macros, becomes profile 2.
  const std::string file = folder.File("edited.gmp");
  ASSERT_TRUE(WriteFileText(file, profiles_.files[2]->FileText()));
  const ConsoleRun dryRun = Qmx("upload --hex --slot 2 \"" + file + "\"");
  ASSERT_EQ(dryRun.exitCode, 0u);
  const std::vector<Group> expected = Groups(Lines(dryRun.out));
  ASSERT_GT(ButtonGroupOf(expected, 2).size(), 3u) << "the profile has macros: " << dryRun.out;

  const std::size_t from = CallsSoFar();
  const ConsoleRun apply = Qmx("apply \"" + file + "\" --profile 2 --force");
  ASSERT_TRUE(apply.ran);
  ASSERT_EQ(apply.exitCode, 0u) << apply.err;
  EXPECT_NE(apply.out.find("as profile 2 (\""), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("the monitor answered after "), std::string::npos) << apply.out;

  const std::vector<Group> sent = Groups(WritesSince(from));
  EXPECT_EQ(SettingsGroupOf(sent, 2), SettingsGroupOf(expected, 2));
  EXPECT_EQ(ButtonGroupOf(sent, 2), ButtonGroupOf(expected, 2));
  EXPECT_EQ(ButtonTables(sent), 1) << "no button table of an unchanged profile";
  EXPECT_EQ(ReadFileText(folder.File("config\\Default1.gmp")), ReadFileText(file));

  FolderProfiles withEdit = profiles_;
  withEdit.files[1] = profiles_.files[2];
  const Bytes expectedBlock = withEdit.Expected(QuietPointerRegistry());
  const Bytes section = Section();
  ASSERT_EQ(section.size(), expectedBlock.size());
  EXPECT_TRUE(std::equal(section.begin() + kProfileOffset + kProfileSize,
                         section.begin() + kProfileOffset + 2 * kProfileSize,
                         expectedBlock.begin() + kProfileOffset + kProfileSize))
      << "profile 2 in the section is the file's";

  // Profile 5 has no on-board slot: nothing of it reaches the mouse.
  const std::size_t fifthFrom = CallsSoFar();
  const ConsoleRun fifth = Qmx("apply \"" + file + "\" --profile 5 --no-save --force");
  ASSERT_EQ(fifth.exitCode, 0u) << fifth.err;
  const std::vector<Group> fifthSent = Groups(WritesSince(fifthFrom));
  EXPECT_EQ(ButtonTables(fifthSent), 0);
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(SettingsGroupOf(fifthSent, slot), SettingsGroupOf(sent, slot)) << slot;
  }
}

TEST_F(QmxprofileCustomizer, SwitchTellsTheMouseAndTheOsdAndLiveJsonShowsIt) {
  OsdSettings osd;
  osd.showProfile = 1;
  WriteConfigWithOsd(osd);
  ASSERT_NE(LaunchMonitor(true), nullptr);
  ASSERT_TRUE(WaitForCompanionStart(kOsdProgram));
  ASSERT_GE(WaitForCommand(ActiveProfileCommand(0)), 0) << folder.MouseLog().Text();
  const int before = static_cast<int>(CallsSoFar());

  const ConsoleRun run = Qmx("switch 3");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_GE(WaitForCommand(ActiveProfileCommand(2), before, 5000), 0) << folder.MouseLog().Text();
  const std::vector<ReceivedMessage> notices =
      WaitForMessages(kOsdProgram, kOsdNotice, kProfileNotice, 1);
  ASSERT_EQ(notices.size(), 1u) << folder.LogOf(kOsdProgram).Text();
  EXPECT_EQ(notices[0].lParam, 2ul << 16);
  Sleep(kQuietMs);
  EXPECT_EQ(WaitForMessages(kOsdProgram, kOsdNotice, kProfileNotice, 2, 0).size(), 1u)
      << "one notice, qmxprofile's";

  const ConsoleRun live = Qmx("live --json");
  ASSERT_EQ(live.exitCode, 0u) << live.err;
  const std::vector<std::string> lines = Lines(live.out);
  ASSERT_EQ(lines.size(), 1u) << live.out;
  EXPECT_EQ(lines[0].rfind("{\"CurrentProfile\":2,\"Profiles\":[{", 0), 0u) << lines[0];
}

TEST_F(QmxprofileCustomizer, ARunningCustomizerMakesApplyAndSwitchRefuseWithNothingChanged) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  ASSERT_TRUE(StartCustomizer());
  const std::string file = folder.File("edited.gmp");
  ASSERT_TRUE(WriteFileText(file, profiles_.files[2]->FileText()));
  const Bytes before = Section();
  const std::string fileBefore = ReadFileText(folder.File("config\\Default0.gmp"));
  const std::size_t from = CallsSoFar();

  for (const std::string& arguments : {"apply \"" + file + "\" --profile 1 --force", std::string("switch 2")}) {
    SCOPED_TRACE(arguments);
    const ConsoleRun run = Qmx(arguments);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.err.find("A customizer is running (its window \"QMX Driver Option\" exists)"),
              std::string::npos)
        << run.err;
  }
  Sleep(kQuietMs);
  EXPECT_TRUE(Section() == before);
  EXPECT_EQ(ReadFileText(folder.File("config\\Default0.gmp")), fileBefore);
  EXPECT_TRUE(WritesSince(from).empty());
}

TEST_F(QmxprofileCustomizer, BackupChangeRestoreGivesBackTheFilesAndTheUploads) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  const std::vector<Group> arrival = Groups(WritesSince(0));
  std::string files[5];
  for (int i = 0; i < 5; ++i) {
    files[i] = ReadFileText(folder.File("config\\Default" + std::to_string(i) + ".gmp"));
  }
  const std::string backup = folder.File("backup");
  const ConsoleRun saved = Qmx("backup \"" + backup + "\"");
  ASSERT_EQ(saved.exitCode, 0u) << saved.err;

  const std::string edited = folder.File("edited.gmp");
  ASSERT_TRUE(WriteFileText(edited, profiles_.files[4]->FileText()));
  const ConsoleRun apply = Qmx("apply \"" + edited + "\" --profile 1 --force");
  ASSERT_EQ(apply.exitCode, 0u) << apply.err;
  ASSERT_NE(ReadFileText(folder.File("config\\Default0.gmp")), files[0]);

  const std::size_t from = CallsSoFar();
  const ConsoleRun restore = Qmx("restore \"" + backup + "\" --force");
  ASSERT_EQ(restore.exitCode, 0u) << restore.err;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadFileText(folder.File("config\\Default" + std::to_string(i) + ".gmp")), files[i])
        << i;
  }
  const std::vector<Group> restored = Groups(WritesSince(from));
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(SettingsGroupOf(restored, slot), SettingsGroupOf(arrival, slot));
    if (profiles_.files[slot - 1]) {
      EXPECT_EQ(ButtonGroupOf(restored, slot), ButtonGroupOf(arrival, slot));
    } else {
      EXPECT_TRUE(ButtonGroupOf(restored, slot).empty()) << "not in the backup, not sent";
    }
  }
}

TEST_F(QmxprofileCustomizer, ALockHeldPastTheBoundEndsWithItsMessageAndTheLockFree) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  HANDLE lock = OpenMutexA(SYNCHRONIZE, FALSE, kSharedMutex);
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(WaitForSingleObject(lock, 5000), WAIT_OBJECT_0);
  const ConsoleRun run = Qmx("switch 2");
  ReleaseMutex(lock);
  CloseHandle(lock);
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.err,
            "The monitor's lock was held by another program for 5000 ms (the bound); nothing "
            "copied.\n");
  EXPECT_EQ(ProbeSharedMutex(1000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Qmx("live").exitCode, 0u);
}

TEST_F(QmxprofileCustomizer, ALockAbandonedByACustomizerIsNotUsed) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  Bytes before;
  std::string error;
  ASSERT_TRUE(PeekSharedSection(&before, &error)) << error;
  CustomizerStandIn customizer(folder);
  ASSERT_TRUE(customizer.Start());
  ASSERT_TRUE(customizer.ExitHoldingLock());
  ASSERT_TRUE(customizer.Process().WaitForExit(10000));
  const ConsoleRun run = Qmx("switch 2");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.err.find("abandoned by a program that ended holding it"), std::string::npos)
      << run.err;
  Bytes after;
  ASSERT_TRUE(PeekSharedSection(&after, &error)) << error;
  EXPECT_TRUE(after == before);
  EXPECT_EQ(ProbeSharedMutex(1000), static_cast<DWORD>(WAIT_OBJECT_0)) << "released";
}

TEST_F(QmxprofileCustomizer, AMonitorClosedDuringTheWaitEndsItWithItsMessage) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  const std::string file = folder.File("edited.gmp");
  ASSERT_TRUE(WriteFileText(file, profiles_.files[2]->FileText()));
  // Each write of the mouse takes 100 ms, so the upload lasts past what
  // the test does during it.
  ASSERT_EQ(Vmousectl("fault delay 100"), 0u);
  const std::size_t from = CallsSoFar();
  ConsoleProgram apply(BuiltTool("qmxprofile.exe"), "apply \"" + file + "\" --profile 1 --force");
  ASSERT_TRUE(apply.Started());
  // Once the upload has begun, the monitor is asked to close.
  ASSERT_TRUE(WaitFor([&] { return !WritesSince(from).empty(); })) << folder.MouseLog().Text();
  HWND monitor = FindWindowA(nullptr, kMonitorTitle);
  ASSERT_NE(monitor, nullptr);
  PostMessageA(monitor, WM_CLOSE, 0, 0);
  ASSERT_TRUE(apply.WaitForExit(30000));
  EXPECT_EQ(apply.ExitCode(), 3u) << apply.Errors();
  EXPECT_NE(apply.Errors().find("The monitor ended "), std::string::npos)
      << apply.Errors();
}

// A removal of the mouse during the wait: the monitor closes the customizer's
// window, which is qmxprofile's, and stays. The upload hangs in a write
// meanwhile, so that the close comes before any answer.
TEST_F(QmxprofileCustomizer, AMouseRemovedDuringTheWaitEndsItWithItsOwnMessage) {
  ASSERT_NO_FATAL_FAILURE(StartWithUploadProfiles());
  const std::string file = folder.File("edited.gmp");
  ASSERT_TRUE(WriteFileText(file, profiles_.files[2]->FileText()));
  ASSERT_EQ(Vmousectl("fault hang"), 0u);
  const int from = static_cast<int>(CallsSoFar());
  ConsoleProgram apply(BuiltTool("qmxprofile.exe"), "apply \"" + file + "\" --profile 1 --force");
  ASSERT_TRUE(apply.Started());
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().FindLine("Hang", from) >= 0; }))
      << folder.MouseLog().Text();
  ASSERT_EQ(Vmousectl("remove"), 0u);
  const bool ended = apply.WaitForExit(30000);
  ASSERT_EQ(Vmousectl("fault none"), 0u);
  ASSERT_TRUE(ended);
  EXPECT_EQ(apply.ExitCode(), 4u) << apply.Errors() << apply.Output();
  EXPECT_NE(apply.Errors().find("the mouse was probably removed"), std::string::npos)
      << apply.Errors();
  EXPECT_NE(FindWindowA(nullptr, kMonitorTitle), nullptr) << "the monitor stays";
}

}  // namespace
}  // namespace e2e
