// `apply` and `switch` as the customizer: the test plays the monitor (its
// section, its window, its answer) and sees what reached it: the block as it
// lay in the section when 1224 came, the posts, the file written, and that
// the lock and the hidden window are let go on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CliMonitorSide.h"
#include "CliTestSupport.h"
#include "FakePeerWindows.h"
#include "cli/ProfileFileText.h"
#include "cli/ProfileLoad.h"
#include "device/SettingsUpload.h"
#include "inifiles/StructEncoding.h"

namespace {

using cli_test::FakePeerWindows;
using cli_test::RunningMonitor;
using shared_section::kMutexName;

// The record is zeroed before MakeDefaultProfile so that no byte of it, padding included, is left
// undefined. cpiStep is stored unchecked, which lets a test build a record that the file check
// must reject, such as step 9. strcpy has no bound here, so the name must fit ProFileName with its
// terminating zero.
ProfileRecord Profile(const char* name, std::int32_t cpiStep) {
  ProfileRecord record;
  std::memset(&record, 0, sizeof record);
  MakeDefaultProfile(record, 0);
  std::strcpy(record.ProFileName, name);
  record.CpiStep = cpiStep;
  return record;
}

// Encodes a zeroed OsdSettings in which only ShowProfileOsd is set, so the config text depends on
// nothing but show. Device=1 stands in it so that the note about a mouse that is not connected
// stays out of the output.
std::string ConfigWithProfileOsd(std::int32_t show) {
  OsdSettings osd;
  std::memset(&osd, 0, sizeof osd);
  osd.ShowProfileOsd = show;
  return "[Setting]\r\nCurrentProfile=0\r\nDevice=1\r\n[OSDSetting]\r\nconfig=" +
         EncodeStruct(&osd, sizeof osd) + "\r\n";
}

// Members are initialised in the order of their declaration: sync_ has to come before monitor_,
// and sync_, windows_ and clock_ before access_, because each later one is built from the earlier
// ones.
class QmxprofileAsCustomizer : public ::testing::Test {
 protected:
  QmxprofileAsCustomizer() {
    // The bounds are short so that the waits that run out stay quick. The expected messages quote
    // two of them, 100 ms for the lock and 300 ms for the answer, so a change here has to be made
    // in those texts too.
    access_.bounds.lockMs = 100;
    access_.bounds.answerMs = 300;
    access_.bounds.monitorEndMs = 100;
    access_.bounds.closeAfterAnswerMs = 50;
    // create_directory makes one level only, so the parent comes first. The config folder has to
    // exist before a run: apply puts DefaultN.gmp into it, and the refusal test asks whether it is
    // empty, which would throw for a missing folder.
    std::filesystem::create_directory(folder_.File("monitor"));
    std::filesystem::create_directory(folder_.File("monitor/config"));
    monitorWindow_ = windows_.Open("QMX Driver Monitor", folder_.File("monitor") + "/");
    // As after the mouse's arrival: every change flag set.
    ProfileData block;
    monitor_->Read(block);
    // With every flag set at the start, a command that leaves foreign button flags standing is
    // noticed; from an empty block that mistake could not be seen.
    MarkAllPending(block);
    monitor_->Write(block);
    windows_.onMonitorMessage = [this](std::uint32_t message) {
      if (message != 1224) return;
      // The copy is taken before the answer goes out, so seen_ holds the block as it was when 1224
      // arrived and not what a later step made of it.
      monitor_->Read(*seen_);
      ++applies_;
      if (answer_) windows_.Deliver(1256);
    };
  }

  // Passing access_ puts the command on the fake windows, the portable lock and the short bounds
  // of this fixture.
  cli_test::Run Run(const std::vector<std::string>& arguments) {
    return cli_test::Qmxprofile(arguments, &access_);
  }
  // The text is made straight from the record without a check, so a record that is out of range
  // reaches the file as it is.
  std::string WriteProfile(const std::string& name, const ProfileRecord& record) {
    const std::string path = folder_.File(name);
    cli_test::WriteFile(path, ProfileFileText(record));
    return path;
  }
  ProfileData Section() const {
    ProfileData block;
    monitor_->Read(block);
    return block;
  }
  // Nothing of qmxprofile is left open or owned.
  void ExpectLetGo() {
    // The running monitor itself keeps two handles and one view open. Anything above these numbers
    // was left behind by the command.
    EXPECT_FALSE(sync_.OwnedHere(kMutexName));
    EXPECT_EQ(sync_.OpenHandles(), 2u) << "only the monitor's lock and mapping";
    EXPECT_EQ(sync_.OpenViews(), 1u);
    EXPECT_FALSE(windows_.HiddenWindowOpen());
  }

  cli_test::ScratchFolder folder_;
  plat::PortableSync sync_;
  std::unique_ptr<RunningMonitor> monitor_ = std::make_unique<RunningMonitor>(sync_);
  FakePeerWindows windows_;
  cli_test::SteadyClock clock_;
  MonitorAccess access_{sync_, windows_, clock_, {}};
  // Kept so that a test can close the monitor's window during a wait. It has to be set anew
  // whenever the window is opened again.
  plat::WindowHandle monitorWindow_ = 0;
  // Overwritten at each 1224 that the fixture's own handler gets; a test that installs another
  // handler has to read Section() instead.
  std::unique_ptr<ProfileData> seen_ = std::make_unique<ProfileData>();
  int applies_ = 0;
  bool answer_ = true;
};

TEST_F(QmxprofileAsCustomizer, ApplyGivesTheMonitorTheRecordAndOnlyItsChangeFlags) {
  for (int profile = 1; profile <= 5; ++profile) {
    SCOPED_TRACE(profile);
    const ProfileRecord record = Profile("Sniper", 4);
    const std::string file = WriteProfile("sniper.gmp", record);
    // Taken anew in each round because the section keeps what earlier rounds wrote: round 3 starts
    // with "Sniper" already in profiles 1 and 2, and with only the button flag of profile 2 set.
    const ProfileData before = Section();

    const cli_test::Run run = Run({"apply", file, "--profile", std::to_string(profile)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The command line counts profiles from 1, the files from 0: --profile 3 writes Default2.gmp.
    const std::string written =
        folder_.File("monitor/config/Default" + std::to_string(profile - 1) + ".gmp");
    // The time in the last words differs from run to run, so the tail after "after " is taken from
    // the output itself; only the text before it is really compared.
    EXPECT_EQ(run.out, "Wrote " + written + "\nApplied " + file + " as profile " +
                           std::to_string(profile) +
                           " (\"Sniper\"); the monitor answered after " +
                           run.out.substr(run.out.find("after ") + 6));
    EXPECT_EQ(cli_test::ReadFile(written), cli_test::ReadFile(file));

    // The expected record is loaded from the file and not taken from `record`, because apply gets
    // its record through the same text form.
    const ProfileRecord loaded = LoadProfileRecord(file);
    for (int i = 0; i < kProfileCount; ++i) {
      const ProfileRecord& expected = i == profile - 1 ? loaded : before.Profiles[i];
      EXPECT_EQ(std::memcmp(&seen_->Profiles[i], &expected, sizeof expected), 0) << "profile " << i;
    }
    EXPECT_EQ(seen_->CurrentProfile, before.CurrentProfile);
    // Only the flag of the applied profile may be set, and the others must have been cleared. For
    // a profile number above kOnBoardProfiles the right side is false in each turn, so no button
    // flag may be left at all.
    for (int onBoard = 1; onBoard <= kOnBoardProfiles; ++onBoard) {
      EXPECT_EQ(ButtonDataPending(*seen_, onBoard), onBoard == profile) << "on-board " << onBoard;
    }
    // The other flags follow a different rule from the button flags: they must arrive just as they
    // were.
    EXPECT_EQ(std::memcmp(seen_->PendingOther, before.PendingOther, sizeof before.PendingOther), 0);
    // The posts add up over the rounds, so a total equal to the round's number means one post for
    // each apply.
    ASSERT_EQ(windows_.Posts().size(), static_cast<std::size_t>(profile));
    EXPECT_EQ(windows_.Posts().back().message, 1224u);
    ExpectLetGo();
  }
  EXPECT_EQ(windows_.HiddenWindowsOpened(), 5);
}

TEST_F(QmxprofileAsCustomizer, ApplyWithNoSaveWritesNoFileAndSaysWhenTheMouseIsAway) {
  const std::string file = WriteProfile("p.gmp", Profile("NoSave", 1));
  // An absent mouse is no failure: the block is still handed over and the exit code stays 0, with
  // a note in the output.
  cli_test::WriteFile(folder_.File("monitor/config.ini"), "[Setting]\r\nDevice=0\r\n");
  const cli_test::Run run = Run({"apply", file, "--profile", "2", "--no-save"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("The mouse is not connected: it gets this at its next arrival.\n"),
            std::string::npos)
      << run.out;
  EXPECT_STREQ(seen_->Profiles[1].ProFileName, "NoSave");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("monitor/config/Default1.gmp")));
}

TEST_F(QmxprofileAsCustomizer, RefusalsChangeNothing) {
  const std::string sound = WriteProfile("sound.gmp", Profile("Sound", 1));
  const std::string broken = WriteProfile("broken.gmp", Profile("Broken", 9));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool customizerRunning;
    bool monitorRunning;
    int exitCode;
    std::string message;
  };
  // A row with an empty message checks the exit code alone, since find("") succeeds in any text.
  const Case cases[] = {
      {"a customizer running", {"apply", sound, "--profile", "1"}, true, true, 1,
       "A customizer is running (its window \"QMX Driver Option\" exists): close it first"},
      {"a customizer running, switch", {"switch", "2"}, true, true, 1, "A customizer is running"},
      {"a file check rejects", {"apply", broken, "--profile", "1"}, false, true, 1,
       ":42: CpiStep: 9 is outside 0 to 7\nRefused: the monitor would not take this file"},
      {"no monitor", {"apply", sound, "--profile", "1"}, false, false, 3,
       "No monitor is running: there is no window \"QMX Driver Monitor\".\n"},
      {"no monitor, switch", {"switch", "2"}, false, false, 3, "No monitor is running"},
      {"profile 6", {"apply", sound, "--profile", "6"}, false, true, 2, ""},
      {"profile 0", {"switch", "0"}, false, true, 2, ""},
      {"an unreadable file", {"apply", folder_.File("none.gmp"), "--profile", "1"}, false, true, 2,
       "none.gmp: cannot be read\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // Each row gets its own windows because the fixture's already hold a monitor. The section and
    // the lock still exist in sync_ in the rows without a monitor, so there the missing window
    // alone leads to exit code 3.
    FakePeerWindows windows;
    MonitorAccess access{sync_, windows, clock_, access_.bounds};
    if (row.customizerRunning) windows.Open("QMX Driver Option");
    if (row.monitorRunning) windows.Open("QMX Driver Monitor", folder_.File("monitor") + "/");
    const ProfileData before = Section();
    const cli_test::Run run = cli_test::Qmxprofile(row.arguments, &access);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    const ProfileData after = Section();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(windows.Posts().empty());
    EXPECT_EQ(windows.HiddenWindowsOpened(), 0);
    // The apply rows do not give --no-save, so a refusal that came after the profile file was
    // written would show here.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.File("monitor/config")));
  }
}

TEST_F(QmxprofileAsCustomizer, ALockHeldPastItsBoundOrAbandonedIsNotUsedAndNotKept) {
  const std::string file = WriteProfile("p.gmp", Profile("Locked", 1));
  const ProfileData before = Section();
  // The lock stays held for the whole run, so the command has to give up at its 100 ms bound with
  // exit code 4, before anything is written or posted.
  sync_.HoldFromOutside(kMutexName);
  cli_test::Run run = Run({"apply", file, "--profile", "1", "--no-save"});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.err,
            "The monitor's lock was held by another program for 100 ms (the bound); nothing "
            "copied.\n");
  EXPECT_TRUE(windows_.Posts().empty());
  EXPECT_FALSE(windows_.HiddenWindowOpen());

  // An abandoned lock is granted to the waiter, but its last owner may have stopped halfway
  // through a write. The command therefore has to refuse the block and still release the lock.
  sync_.InjectAbandoned(kMutexName);
  run = Run({"switch", "3"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("abandoned by a program that ended holding it"), std::string::npos)
      << run.err;
  EXPECT_TRUE(windows_.Posts().empty());
  const ProfileData after = Section();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // The handles are counted after both runs, so one left open by either of them shows here.
  ExpectLetGo();
}

TEST_F(QmxprofileAsCustomizer, TheWaitForTheAnswerEndsWithItsBoundOrWithTheMonitor) {
  const std::string file = WriteProfile("p.gmp", Profile("Waiting", 1));
  struct Case {
    const char* what;
    std::function<void()> onApply;  // what the monitor does instead of answering
    int exitCode;
    std::string message;
  };
  // The order of the messages decides the result. 1256 alone means success, but 1256 followed by
  // 0x0010 gives 4. 0x0010 gives 4 while the monitor's window stays and 3 once that window is gone
  // too. 1255 and 1257 do not end the wait.
  const Case cases[] = {
      {"no answer", [] {}, 4,
       "The monitor did not answer within 300 ms (the bound for its answer, 1256); the block was "
       "handed over.\n"},
      {"WM_CLOSE, the monitor stays (the mouse removed)", [this] { windows_.Deliver(0x0010); }, 4,
       "The monitor closed the customizer's window (qmxprofile's, while it waited): the mouse "
       "was probably removed"},
      {"the answer of a stopped upload, then WM_CLOSE (the mouse removed)",
       [this] {
         windows_.Deliver(1256);
         windows_.Deliver(0x0010);
       },
       4, "the mouse was probably removed"},
      {"WM_CLOSE, then the monitor ends",
       [this] {
         windows_.Deliver(0x0010);
         windows_.Close(monitorWindow_);
       },
       3, "The monitor ended during the wait (it closed the customizer's window)"},
      {"the monitor ends without a word", [this] { windows_.Close(monitorWindow_); }, 3,
       "The monitor ended before it answered; the new block may not have been applied.\n"},
      {"its own changes first, then the answer",
       [this] {
         windows_.Deliver(1255);
         windows_.Deliver(1257);
         windows_.Deliver(1256);
       },
       0, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // Some rows close the monitor's window, so each row starts with a new one. The steps read
    // monitorWindow_ only when they run and so get the new handle.
    windows_.Close(monitorWindow_);
    monitorWindow_ = windows_.Open("QMX Driver Monitor", folder_.File("monitor") + "/");
    windows_.onMonitorMessage = [&](std::uint32_t message) {
      if (message == 1224) row.onApply();
    };
    const cli_test::Run run = Run({"apply", file, "--profile", "1", "--no-save"});
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // The block is written before 1224 is posted, so a wait that fails does not take the new
    // record back.
    EXPECT_STREQ(Section().Profiles[0].ProFileName, "Waiting") << "handed over in every case";
    ExpectLetGo();
  }
}

TEST_F(QmxprofileAsCustomizer, SwitchMakesTheProfileCurrentAndShowsTheNoticeWhenConfigSaysSo) {
  windows_.Open("Quillmarch_Gaming_Mouse_Normal_OSD");
  // The value 2 shows that only 1 turns the notice on, not just any value other than zero.
  for (const std::int32_t show : {1, 0, 2}) {
    SCOPED_TRACE(show);
    cli_test::WriteFile(folder_.File("monitor/config.ini"), ConfigWithProfileOsd(show));
    // Posts of earlier rounds stay in the list, so only those from this index on belong to this
    // run.
    const std::size_t postsBefore = windows_.Posts().size();
    const cli_test::Run run = Run({"switch", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 tests whether the output starts with this text; the time after it
    // varies.
    EXPECT_EQ(run.out.rfind("Profile 3 (\"Default3\") is current; the monitor answered after ", 0),
              0u)
        << run.out;
    EXPECT_EQ(seen_->CurrentProfile, 2);
    EXPECT_EQ(run.out.find("not connected"), std::string::npos) << "Device=1: " << run.out;
    // The fixture set these flags, so switch has to clear them: it brings no new button data.
    for (int onBoard = 1; onBoard <= kOnBoardProfiles; ++onBoard) {
      EXPECT_FALSE(ButtonDataPending(*seen_, onBoard)) << "on-board " << onBoard;
    }
    const std::vector<cli_test::PostedMessage> posts(windows_.Posts().begin() + postsBefore,
                                                     windows_.Posts().end());
    ASSERT_EQ(posts.size(), show == 1 ? 2u : 1u);
    EXPECT_EQ(posts[0].message, 1224u);
    if (show == 1) {
      EXPECT_EQ(posts[1].to, "Quillmarch_Gaming_Mouse_Normal_OSD");
      EXPECT_EQ(posts[1].message, 1324u);
      EXPECT_EQ(posts[1].wParam, 40u);
      // The profile's index, 2 for profile 3, stands in the high 16 bits and the low ones are
      // zero: 2 << 16 is 131072.
      EXPECT_EQ(posts[1].lParam, 2 << 16);
    }
    ExpectLetGo();
  }
}

}  // namespace
