// `backup` and `restore`: the monitor's five profile files and config.ini
// into a folder with a manifest and back, offline and to a running monitor
// (played by the test); a backup that does not match its manifest, or that
// would replace an earlier one, changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "CliMonitorSide.h"
#include "CliTestSupport.h"
#include "FakePeerWindows.h"
#include "cli/ProfileFileText.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileLoad.h"
#include "cli/Sha256.h"
#include "device/SettingsUpload.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Qmxprofile;
using cli_test::ReadFile;

TEST(QmxprofileSha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

std::string ProfileText(const char* name, std::int32_t cpiStep) {
  ProfileRecord record;
  std::memset(&record, 0, sizeof record);
  MakeDefaultProfile(record, 0);
  std::strcpy(record.ProFileName, name);
  record.CpiStep = cpiStep;
  return ProfileFileText(record);
}

// A monitor's folder with profiles 0, 1 and 3 and config.ini.
class QmxprofileBackup : public ::testing::Test {
 protected:
  QmxprofileBackup() {
    fs::create_directories(monitorFolder_ + "/config");
    cli_test::WriteFile(ProfilePath(0), ProfileText("First", 1));
    cli_test::WriteFile(ProfilePath(1), ProfileText("Second", 2));
    cli_test::WriteFile(ProfilePath(3), ProfileText("Fourth", 3));
    cli_test::WriteFile(monitorFolder_ + "/config.ini", "[Setting]\r\nCurrentProfile=1\r\nDevice=0\r\n");
  }
  std::string ProfilePath(int i) const {
    return monitorFolder_ + "/config/Default" + std::to_string(i) + ".gmp";
  }
  // Every file under the folder, with its bytes.
  static std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
      }
    }
    return files;
  }

  cli_test::ScratchFolder scratch_;
  std::string monitorFolder_ = scratch_.File("monitor");
  std::string backup_ = scratch_.File("backup");
};

TEST_F(QmxprofileBackup, BackupWritesTheFilesAndAManifestOfNamesSizesAndDigests) {
  const cli_test::Run run = Qmxprofile({"backup", backup_, "--folder", monitorFolder_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::map<std::string, std::string> files = Files(backup_);
  ASSERT_EQ(files.size(), 5u) << "four files and the manifest";
  EXPECT_EQ(files.at("Default0.gmp"), ReadFile(ProfilePath(0)));
  EXPECT_EQ(files.at("Default3.gmp"), ReadFile(ProfilePath(3)));
  EXPECT_EQ(files.at("config.ini"), ReadFile(monitorFolder_ + "/config.ini"));
  const Json manifest = Json::parse(files.at("manifest.json"));
  EXPECT_EQ(manifest["version"], QMXPROFILE_VERSION);
  ASSERT_EQ(manifest["files"].size(), 4u);
  const char* names[] = {"Default0.gmp", "Default1.gmp", "Default3.gmp", "config.ini"};
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& file = manifest["files"][i];
    EXPECT_EQ(file["name"], names[i]);
    EXPECT_EQ(file["size"], files.at(names[i]).size());
    EXPECT_EQ(file["sha256"], Sha256Hex(files.at(names[i])));
  }
  EXPECT_NE(run.out.find("Default2.gmp (not backed up)"), std::string::npos) << run.out;
}

TEST_F(QmxprofileBackup, ABackupIsNotReplacedWithoutForceAndLeavesNoTemporaryFile) {
  ASSERT_EQ(Qmxprofile({"backup", backup_, "--folder", monitorFolder_}).exitCode, 0);
  const std::map<std::string, std::string> first = Files(backup_);
  cli_test::WriteFile(ProfilePath(1), ProfileText("Changed", 5));
  cli_test::Run run = Qmxprofile({"backup", backup_, "--folder", monitorFolder_});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("exists; give --force to replace it; no backup made"), std::string::npos)
      << run.err;
  EXPECT_EQ(Files(backup_), first);

  run = Qmxprofile({"backup", backup_, "--folder", monitorFolder_, "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Files(backup_).at("Default1.gmp"), ReadFile(ProfilePath(1)));
  EXPECT_EQ(Files(backup_).size(), 5u);
}

TEST_F(QmxprofileBackup, OfflineRoundTripGivesBackTheFiles) {
  const std::map<std::string, std::string> before = Files(monitorFolder_);
  ASSERT_EQ(Qmxprofile({"backup", backup_, "--folder", monitorFolder_}).exitCode, 0);
  cli_test::WriteFile(ProfilePath(1), ProfileText("Changed", 5));
  fs::remove(ProfilePath(0));
  const cli_test::Run run =
      Qmxprofile({"restore", backup_, "--offline", "--folder", monitorFolder_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Files(monitorFolder_), before);
}

TEST_F(QmxprofileBackup, ABackupThatDoesNotMatchItsManifestRestoresNothing) {
  ASSERT_EQ(Qmxprofile({"backup", backup_, "--folder", monitorFolder_}).exitCode, 0);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string message;
  };
  const std::string manifest = ReadFile(backup_ + "/manifest.json");
  const std::string second = ReadFile(backup_ + "/Default1.gmp");
  const Case cases[] = {
      {"a file changed", [&] { cli_test::WriteFile(backup_ + "/Default1.gmp", second + "x"); },
       "/Default1.gmp: its size or SHA-256 differs from the manifest's\n"},
      {"a file missing", [&] { fs::remove(backup_ + "/Default1.gmp"); },
       "/Default1.gmp: listed in the manifest, but cannot be read\n"},
      {"no manifest", [&] { fs::remove(backup_ + "/manifest.json"); },
       "/manifest.json: cannot be read\n"},
      {"a strange name",
       [&] {
         Json json = Json::parse(manifest);
         json["files"][0]["name"] = "../monitor/config.ini";
         cli_test::WriteFile(backup_ + "/manifest.json", json.dump());
       },
       ": ../monitor/config.ini is not a file of a backup, or is listed twice\n"},
      {"no version",
       [&] {
         Json json = Json::parse(manifest);
         json.erase("version");
         cli_test::WriteFile(backup_ + "/manifest.json", json.dump());
       },
       "not a backup manifest"},
  };
  cli_test::WriteFile(ProfilePath(1), ProfileText("Changed", 5));
  const std::map<std::string, std::string> changed = Files(monitorFolder_);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    row.spoil();
    const cli_test::Run run =
        Qmxprofile({"restore", backup_, "--offline", "--folder", monitorFolder_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(Files(monitorFolder_), changed);
    cli_test::WriteFile(backup_ + "/manifest.json", manifest);
    cli_test::WriteFile(backup_ + "/Default1.gmp", second);
  }
}

// Live, the test plays the monitor: the profiles of the backup reach its
// block with their change flags, and config.ini keeps the monitor's word on
// the mouse's connection.
TEST_F(QmxprofileBackup, RestoreGivesARunningMonitorTheProfilesOfTheBackup) {
  ASSERT_EQ(Qmxprofile({"backup", backup_, "--folder", monitorFolder_}).exitCode, 0);
  cli_test::WriteFile(ProfilePath(1), ProfileText("Changed", 5));
  cli_test::WriteFile(monitorFolder_ + "/config.ini", "[Setting]\r\nCurrentProfile=3\r\nDevice=1\r\n");

  plat::PortableSync sync;
  cli_test::RunningMonitor monitor(sync);
  cli_test::FakePeerWindows windows;
  windows.Open("QMX Driver Monitor", monitorFolder_ + "/");
  auto seen = std::make_unique<ProfileData>();
  windows.onMonitorMessage = [&](std::uint32_t message) {
    if (message != 1224) return;
    monitor.Read(*seen);
    windows.Deliver(1256);
  };
  cli_test::SteadyClock clock;
  MonitorAccess access{sync, windows, clock, {}};
  const cli_test::Run run = Qmxprofile({"restore", backup_}, &access);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(ProfilePath(1)), ReadFile(backup_ + "/Default1.gmp"));
  EXPECT_EQ(ReadFile(monitorFolder_ + "/config.ini"), "[Setting]\r\nCurrentProfile=1\r\nDevice=1\r\n");
  const char* names[] = {"First", "Second", "Default3", "Fourth", "Default5"};
  for (int i = 0; i < kProfileCount; ++i) {
    EXPECT_STREQ(seen->Profiles[i].ProFileName, names[i]) << i;
  }
  const ProfileRecord second = LoadProfileRecord(backup_ + "/Default1.gmp");
  EXPECT_EQ(std::memcmp(&seen->Profiles[1], &second, sizeof second), 0);
  const bool pending[] = {true, true, false, true};
  for (int onBoard = 1; onBoard <= kOnBoardProfiles; ++onBoard) {
    EXPECT_EQ(ButtonDataPending(*seen, onBoard), pending[onBoard - 1]) << onBoard;
  }
  EXPECT_FALSE(sync.OwnedHere(shared_section::kMutexName));
  EXPECT_FALSE(windows.HiddenWindowOpen());
}

// Offline only while no monitor runs (it would keep its own block and the
// files would not be what it has); live only with one.
TEST_F(QmxprofileBackup, RestoreOfflineRefusesARunningMonitorAndLiveNeedsOne) {
  ASSERT_EQ(Qmxprofile({"backup", backup_, "--folder", monitorFolder_}).exitCode, 0);
  cli_test::WriteFile(ProfilePath(1), ProfileText("Changed", 5));
  const std::map<std::string, std::string> changed = Files(monitorFolder_);
  plat::PortableSync sync;
  cli_test::FakePeerWindows windows;
  cli_test::SteadyClock clock;
  MonitorAccess access{sync, windows, clock, {}};

  cli_test::Run run = Qmxprofile({"restore", backup_}, &access);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("No monitor is running"), std::string::npos) << run.err;
  EXPECT_EQ(Files(monitorFolder_), changed);

  windows.Open("QMX Driver Monitor", monitorFolder_ + "/");
  run = Qmxprofile({"restore", backup_, "--offline", "--folder", monitorFolder_}, &access);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("A monitor is running: restore without --offline"), std::string::npos)
      << run.err;
  EXPECT_EQ(Files(monitorFolder_), changed);
  EXPECT_TRUE(windows.Posts().empty());
}

}  // namespace
