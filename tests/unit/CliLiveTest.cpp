// `live` against the portable backend's named objects, with the test in the
// monitor's place: it reads the block under the lock, never changes it, and
// says when no monitor runs.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/LiveView.h"
#include "platform/portable/PortableSync.h"
#include "profiles/ProfileStore.h"
#include "profiles/SharedSectionNames.h"

namespace {

using shared_section::kMutexName;
using shared_section::kSectionName;

struct LiveRun {
  int exitCode;
  std::string out, err;
};

LiveRun Live(plat::PortableSync& sync, bool watch, int polls) {
  std::ostringstream out, err;
  const int code = RunLive(sync, watch, polls, out, err);
  return {code, out.str(), err.str()};
}

// The monitor's side: the section and the lock exist, the block in it.
class MonitorSide {
 public:
  explicit MonitorSide(plat::PortableSync& sync) : sync_(sync) {
    sync_.PreCreateMutex(kMutexName);
    sync_.PreCreateMapping(kSectionName, sizeof(ProfileData));
    ProfileData block;
    std::memset(&block, 0, sizeof block);
    ResetProfileData(block);
    for (int i = 0; i < kProfileCount; ++i) MakeDefaultProfile(block.Profiles[i], i);
    block.CurrentProfile = 1;
    std::strcpy(block.Profiles[1].ProFileName, "Precision");
    Write(block);
  }
  void Write(const ProfileData& block) {
    std::memcpy(sync_.MappingBytes(kSectionName).data, &block, sizeof block);
  }
  ProfileData Read() const {
    ProfileData block;
    std::memcpy(&block, sync_.MappingBytes(kSectionName).data, sizeof block);
    return block;
  }

 private:
  plat::PortableSync& sync_;
};

const char kDefaultLevels[] =
    ": CPI 720/720 1440/1440 2160/2160 2880/2880 3600/3600 "
    "5760/5760 9000/9000 28800/28800, level 3 active\n";

TEST(QmxprofileLive, SaysSoWhenNoMonitorRunsAndCreatesNothing) {
  plat::CallLog log;
  plat::PortableSync sync(&log);
  const LiveRun run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "No monitor is running: its shared section and lock do not exist.\n");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             std::string("OpenMappingForReading ") + kSectionName,
                             std::string("OpenMutex ") + kMutexName,
                         }));
  EXPECT_EQ(sync.MappingBytes(kSectionName).data, nullptr);
}

TEST(QmxprofileLive, PrintsTheCurrentProfileAndEveryProfilesCpiLevelsReadOnly) {
  plat::CallLog log;
  plat::PortableSync sync(&log);
  MonitorSide monitor(sync);
  const ProfileData before = monitor.Read();

  const LiveRun run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string expected =
      std::string("Current profile: 1 \"Precision\"\n") + "Profile 0 \"Default1\"" +
      kDefaultLevels + "Profile 1 \"Precision\"" + kDefaultLevels + "Profile 2 \"Default3\"" +
      kDefaultLevels + "Profile 3 \"Default4\"" + kDefaultLevels + "Profile 4 \"Default5\"" +
      kDefaultLevels;
  EXPECT_EQ(run.out, expected);
  const ProfileData after = monitor.Read();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  const std::string section = kSectionName, lock = kMutexName;
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "OpenMappingForReading " + section,
                             "MapReadOnlyView " + section,
                             "OpenMutex " + lock,
                             "WaitForever " + lock,
                             "ReleaseMutex " + lock,
                             "Unmap " + section,
                             "Close " + section,
                             "Close " + lock,
                         }));
  EXPECT_EQ(sync.OpenHandles(), 0u);
  EXPECT_EQ(sync.OpenViews(), 0u);
}

TEST(QmxprofileLive, WatchPrintsWhatChangedBetweenTwoCopies) {
  plat::CallLog log;
  plat::PortableSync sync(&log);
  MonitorSide monitor(sync);
  // The monitor holds the lock, so each copy of `live` waits for the test;
  // the log tells how far `live` has come.
  auto count = [&log](const std::string& call) {
    int n = 0;
    for (const std::string& line : log.Lines()) n += line.rfind(call, 0) == 0 ? 1 : 0;
    return n;
  };
  auto waitUntil = [&](const std::string& call, int n) {
    while (count(call) < n) std::this_thread::yield();
  };
  sync.HoldFromOutside(kMutexName);
  LiveRun run{};
  std::thread live([&] { run = Live(sync, true, 1); });
  waitUntil("WaitForever", 1);
  sync.ReleaseFromOutside(kMutexName);  // the first copy: as written above
  waitUntil("ReleaseMutex", 1);
  sync.HoldFromOutside(kMutexName);
  waitUntil("WaitForever", 2);
  ProfileData block = monitor.Read();
  block.CurrentProfile = 3;
  block.Profiles[3].CpiStep = 5;
  monitor.Write(block);
  sync.ReleaseFromOutside(kMutexName);
  live.join();

  EXPECT_EQ(run.exitCode, 0);
  const std::string changes = run.out.substr(run.out.find("Profile 4"));
  EXPECT_EQ(changes, std::string("Profile 4 \"Default5\"") + kDefaultLevels +
                         "changed CurrentProfile: 1 -> 3\n"
                         "changed Profiles[3].CpiStep: 2 -> 5\n");
}

}  // namespace
