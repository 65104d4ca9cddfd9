// `live` against the portable backend's named objects, with the test in the
// monitor's place: it reads the block under the lock, never changes it,
// holds no name of the monitor between two copies, and says when no monitor
// runs, when it goes and when it is back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliMonitorSide.h"
#include "cli/LiveView.h"
#include "cli/ProfileJson.h"
#include "platform/portable/PortableSync.h"
#include "profiles/ProfileStore.h"
#include "profiles/SharedSectionNames.h"

namespace {

using cli_test::RunningMonitor;
using shared_section::kMutexName;
using shared_section::kSectionName;

// What one call of RunLive left behind: its exit code and the two streams as text.
struct LiveRun {
  int exitCode;
  std::string out, err;
};

// Each watch period runs the next step of the test (the monitor's doings
// between two copies of `live`), then nothing.
class ScriptedClock : public plat::Clock {
 public:
  std::vector<std::function<void()>> steps;
  // The period's length is ignored, so a watch runs through without real waiting. next_ moves on
  // before the step runs, and once the steps are used up a sleep does nothing.
  void Sleep(std::uint32_t) override {
    if (next_ < steps.size()) steps[next_++]();
  }
  // Time stands still on this clock; only the calls of Sleep move a test forward.
  std::uint64_t NowMs() override { return 0; }

 private:
  std::size_t next_ = 0;
};

// In a watch, `polls` counts the copies after the first one: 1 gives two copies. Without a clock
// of its own the call gets one with no steps, which returns from each sleep at once.
LiveRun Live(plat::PortableSync& sync, bool watch, int polls, bool json = false,
             std::uint32_t lockMs = 100, ScriptedClock* clock = nullptr) {
  std::ostringstream out, err;
  Bounds bounds;
  bounds.lockMs = lockMs;
  LiveOptions options;
  options.watch = watch;
  options.polls = polls;
  options.json = json;
  ScriptedClock noSteps;
  const int code =
      RunLive(sync, clock != nullptr ? *clock : noSteps, bounds, options, out, err);
  return {code, out.str(), err.str()};
}

// The monitor's side: the section and the lock exist, the block in it.
class MonitorSide {
 public:
  // The block is zeroed first so that its padding is defined too, since tests compare whole blocks
  // with memcmp. Profile 1 is made current and renamed, so that its line in the output cannot be
  // mistaken for a default.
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
  // Writes without taking the lock. A test that does this while `live` runs in another thread has
  // to hold the lock from outside first.
  void Write(const ProfileData& block) {
    std::memcpy(sync_.MappingBytes(kSectionName).data, &block, sizeof block);
  }
  ProfileData Read() const {
    ProfileData block;
    std::memcpy(&block, sync_.MappingBytes(kSectionName).data, sizeof block);
    return block;
  }

 private:
  // Only a reference, so the sync object has to outlive the monitor's side.
  plat::PortableSync& sync_;
};

// The active level is printed counting from 1, while CpiStep counts from 0: the default step 2
// appears as level 3.
const char kDefaultLevels[] =
    ": CPI 720/720 1440/1440 2160/2160 2880/2880 3600/3600 "
    "5760/5760 9000/9000 28800/28800, level 3 active\n";

TEST(QmxprofileLive, SaysSoWhenNoMonitorRunsAndCreatesNothing) {
  plat::CallLog log;
  plat::PortableSync sync(&log);
  const LiveRun run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "No monitor is running: its shared section and lock do not exist.\n");
  // The log holds two attempts to open and nothing else. A call that created the section or the
  // lock would add a line, and a monitor started later could then find a name that is already
  // there.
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
  // The whole log is compared, so the order counts as well: the section is opened for reading
  // only, the wait for the lock has its bound of 100 ms, and the lock is released before the view
  // and the handles are closed.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "OpenMappingForReading " + section,
                             "MapReadOnlyView " + section,
                             "OpenMutex " + lock,
                             "WaitAtMost " + lock + " 100",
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
    // Counts the log lines that begin with the given call, whatever object name follows it.
    int n = 0;
    for (const std::string& line : log.Lines()) n += line.rfind(call, 0) == 0 ? 1 : 0;
    return n;
  };
  auto waitUntil = [&](const std::string& call, int n) {
    while (count(call) < n) std::this_thread::yield();
  };
  // Held before the thread starts, so the first copy cannot be made until the test lets it go.
  sync.HoldFromOutside(kMutexName);
  LiveRun run{};
  // The lock's bound is a full minute here, so that a slow machine does not turn the planned wait
  // into exit code 4.
  std::thread live([&] { run = Live(sync, true, 1, false, 60000); });
  waitUntil("WaitAtMost", 1);
  sync.ReleaseFromOutside(kMutexName);  // the first copy: as written above
  // The release in the log shows that the first copy is finished, so the changes below cannot get
  // into it.
  waitUntil("ReleaseMutex", 1);
  sync.HoldFromOutside(kMutexName);
  waitUntil("WaitAtMost", 2);
  ProfileData block = monitor.Read();
  block.CurrentProfile = 3;
  block.Profiles[3].CpiStep = 5;
  monitor.Write(block);
  sync.ReleaseFromOutside(kMutexName);
  // The thread writes `run`, so it may be read only after the join.
  live.join();

  EXPECT_EQ(run.exitCode, 0);
  // Profile 4 is the last line of the first listing; cutting there leaves that line and the
  // changes that follow.
  const std::string changes = run.out.substr(run.out.find("Profile 4"));
  EXPECT_EQ(changes, std::string("Profile 4 \"Default5\"") + kDefaultLevels +
                         "changed CurrentProfile: 1 -> 3\n"
                         "changed Profiles[3].CpiStep: 2 -> 5\n");
}

// The fault of a watch that kept the names open: a monitor started while it
// ran found the lock already there and refused to start.
TEST(QmxprofileLive, WatchHoldsNoNameBetweenCopiesAndFollowsAMonitorThatEndsAndStartsAgain) {
  plat::PortableSync sync;
  auto first = std::make_unique<RunningMonitor>(sync);
  std::unique_ptr<RunningMonitor> second;
  ScriptedClock clock;
  bool startedCleanly = false;
  // A starting value that the check for 2 cannot accept, so a step that never ran is noticed.
  std::size_t handlesBetweenCopies = 99;
  // The steps run between the copies. After the first the monitor is gone, the empty second one
  // shows that this is not reported twice, the third starts a new monitor, and the fourth changes
  // its current profile. The fifth period has no step and must print nothing.
  clock.steps = {
      [&] {
        handlesBetweenCopies = sync.OpenHandles();
        first.reset();
      },
      [&] {},
      [&] {
        second = std::make_unique<RunningMonitor>(sync, 4);
        // lockExisted tells whether the new monitor found the lock's name already taken, which a
        // watch that kept its handle would cause.
        startedCleanly = !second->lockExisted;
      },
      [&] { second->SetCurrentProfile(2); },
  };
  const LiveRun run = Live(sync, true, 5, false, 100, &clock);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(handlesBetweenCopies, 2u) << "only the monitor's own lock and mapping";
  EXPECT_TRUE(startedCleanly) << "the second monitor found its lock already there";
  // The second listing is compared with the first one from the same output, from Profile 0 up to
  // Profile 4, because both monitors start with the same default profiles.
  const std::string afterFirst = run.out.substr(run.out.find("Profile 4"));
  EXPECT_EQ(afterFirst, std::string("Profile 4 \"Default5\"") + kDefaultLevels +
                            "The monitor is gone; watching for it to come back.\n"
                            "A monitor is running again:\n"
                            "Current profile: 4 \"Default5\"\n" +
                            run.out.substr(run.out.find("Profile 0"),
                                           run.out.find("Profile 4") - run.out.find("Profile 0")) +
                            "Profile 4 \"Default5\"" + kDefaultLevels +
                            "changed CurrentProfile: 4 -> 2\n");
  EXPECT_EQ(sync.OpenHandles(), 2u) << "only the second monitor's";
}

TEST(QmxprofileLive, JsonIsOneObjectALineAndOneLineAChange) {
  plat::PortableSync sync;
  RunningMonitor monitor(sync);
  ScriptedClock clock;
  // Two of the four steps do nothing, and such a period must add no line. That leaves three
  // objects: the full block, the change and the end.
  clock.steps = {[] {}, [&] { monitor.SetCurrentProfile(3); }, [] {}, [&] { monitor.End(); }};
  const LiveRun run = Live(sync, true, 4, true, 100, &clock);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<Json> objects;
  // Each line is parsed by itself, so an object spread over several lines would fail here.
  for (std::string line; std::getline(lines, line);) objects.push_back(Json::parse(line));
  ASSERT_EQ(objects.size(), 3u) << run.out;
  EXPECT_EQ(objects[0]["CurrentProfile"], 1);
  EXPECT_EQ(objects[0]["Profiles"].size(), 5u);
  EXPECT_EQ(objects[0]["Profiles"][1]["ProFileName"], "Default2");
  EXPECT_EQ(objects[1]["CurrentProfile"], 3);
  EXPECT_EQ(objects[2], Json({{"event", "monitor-gone"}}));
}

TEST(QmxprofileLive, ALockHeldPastItsBoundOrAbandonedGivesNoCopyAndIsNotKept) {
  plat::PortableSync sync;
  MonitorSide monitor(sync);
  sync.HoldFromOutside(kMutexName);
  LiveRun run = Live(sync, false, 0, false, 50);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "The monitor's lock was held by another program for 50 ms (the bound); nothing "
            "copied.\n");

  // The lock is granted in this state, so `live` owns it and has to release it even though it
  // refuses the copy.
  sync.InjectAbandoned(kMutexName);
  run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "") << "the block may be half written";
  EXPECT_NE(run.err.find("abandoned"), std::string::npos) << run.err;
  EXPECT_FALSE(sync.OwnedHere(kMutexName));
  EXPECT_EQ(sync.OpenHandles(), 0u);

  // The abandoned state is reported once. That this run succeeds also shows that the lock was let
  // go before.
  run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 0) << "the next copy is made: " << run.err;
}

TEST(QmxprofileLive, ASectionTooSmallForTheBlockCountsAsNoMonitor) {
  plat::PortableSync sync;
  sync.PreCreateMutex(kMutexName);
  // One byte short, with the lock in place, so the size alone decides. Copying a whole block from
  // here would read past the end of the section.
  sync.PreCreateMapping(kSectionName, sizeof(ProfileData) - 1);
  const LiveRun run = Live(sync, false, 0);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(sync.OpenHandles(), 0u);
}

}  // namespace
