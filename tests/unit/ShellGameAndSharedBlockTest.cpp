// Game-triggered profile switching and the shared settings block.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/GameWatcher.h"
#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

// Runs the monitor on fake windows, processes and locks and checks two ways its current profile
// changes: a game coming to the front, and a settings block written from outside. The game tests
// write config.ini and the .gmp files before Start, which loads them, then advance the fake time
// so that the check timer fires, and read the result from the working block. The block tests write
// into the named section and send a reload, or send a device event that makes the monitor write
// its own block back. Lock, wait and mapping failures are set up just before the step they should
// hit.
TEST(GameFileName, TakesTheTrimmedFileNamePart) {
  struct Case {
    const char* gameFile;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Games\\Foo\\Game.EXE", "Game.EXE"},
      {"  \t C:\\Games\\game.exe \r\n", "game.exe"},
      {"C:\\Games\\", ""},
      {"game.exe", "game.exe"},
      {"D:game.exe", "game.exe"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    char field[502] = {};
    // Copies at most 501 characters, so the zeroed field keeps its terminator.
    std::strncpy(field, c.gameFile, sizeof field - 1);
    EXPECT_EQ(GameFileName(field, sizeof field), c.name) << c.gameFile;
  }
  char full[502];
  std::memset(full, 'g', sizeof full);  // no terminator in the field
  // The given size bounds the scan, so a field filled to its last byte yields all 502 characters
  // as the name.
  EXPECT_EQ(GameFileName(full, sizeof full).size(), 502u);
}

class GameTest : public MonitorTest {
 protected:
  // Profile numbers count from 0 and name the file: {2, "game.exe"} goes to config/Default2.gmp.
  // The log is cleared at the end, so tests count only what happens after start-up.
  void StartWithGames(const std::vector<std::pair<int, std::string>>& games, int current = 0) {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=" + std::to_string(current) + "\r\n");
    for (const auto& [profile, game] : games) {
      WriteFile("config/Default" + std::to_string(profile) + ".gmp",
                "[Setting]\r\nGameFile=" + game + "\r\n");
    }
    world.processes.SetProcesses({{4, "System"}, {1234, "game.exe"}, {77, "explorer.exe"}});
    gameWindow = world.windows.AddForeignWindow("Game");
    // Ties the window to process 1234, listed as game.exe; the check gets from the window in front
    // to a file name through this id.
    world.windows.SetProcessId(gameWindow, 1234);
    Start();
    world.windows.AdvanceTime(200);  // the first upload, out of the way
    EXPECT_TRUE(WaitForLine(ActiveProfileCommand(current)));
    world.log.Clear();
  }

  // One tick of the game-check timer, with the game in front.
  void CheckWithGameInFront() {
    world.windows.MakeForeground(gameWindow);
    world.windows.AdvanceTime(2000);
  }

  std::int32_t CurrentProfile() { return Window().WorkingBlock().CurrentProfile; }

  plat::WindowHandle gameWindow = 0;
};

TEST_F(GameTest, GameFromAnotherFolderAndInAnotherCaseSwitchesToItsProfile) {
  StartWithGames({{2, "C:\\Games\\Foo\\Game.EXE"}});
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 2);
  EXPECT_EQ(world.processes.OpenSnapshots(), 0u);
  // The switch shows in the working block only; config.ini still holds the profile written before
  // the start.
  EXPECT_EQ(ConfigValue("Setting", "CurrentProfile"), "0");
}

// The comparison is the system's: an accented capital matches its small
// letter, as lstrcmpiA has it, and an accent still tells two names apart.
TEST_F(GameTest, AccentedGameNamesCompareAsTheSystemCompares) {
  // In octal, \311 is É and \351 is é.
  StartWithGames({{3, "C:\\Jeux\\\311CRAN.EXE"}, {1, "ecran.exe"}});
  // Profile 1 has the plain "ecran.exe" and a lower number, so it would win if accents were
  // ignored. Profile 3 wins only if case is folded and the accent kept.
  world.processes.SetProcesses({{1234, "\351cran.exe"}});
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 3);
}

TEST_F(GameTest, LowestMatchingProfileWins) {
  // Both entries reduce to game.exe once trimmed, cut to the file name and compared without case,
  // so only the order decides.
  StartWithGames({{1, "game.exe"}, {3, "  D:\\x\\GAME.exe  "}});
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 1);
}

TEST_F(GameTest, AFolderOnlyNeverMatches) {
  StartWithGames({{2, "C:\\Games\\"}});
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 0);
}

TEST_F(GameTest, TheCurrentProfilesGameInFrontChangesNothing) {
  StartWithGames({{2, "game.exe"}}, 2);
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 2);
  EXPECT_TRUE(LinesStartingWith("PostThread").empty());
  EXPECT_TRUE(LinesStartingWith("Post ").empty());
  EXPECT_EQ(world.processes.OpenSnapshots(), 0u);
}

TEST_F(GameTest, NoForegroundWindowOrAnUnlistedProcessEndsTheCheckQuietly) {
  StartWithGames({{2, "game.exe"}});
  world.windows.AdvanceTime(2000);  // nothing in front
  world.windows.SetProcessId(gameWindow, 999);
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 0);
  EXPECT_EQ(world.processes.OpenSnapshots(), 0u);
  // Two checks ran but only one took a snapshot: with no window in front the process list is not
  // read at all.
  EXPECT_EQ(LinesStartingWith("ProcessSnapshot").size(), 1u);
}

TEST_F(GameTest, NoChecksWhileTheMouseIsAway) {
  StartWithGames({{2, "game.exe"}});
  Send(msg::kDeviceArrival, 0, 0);
  CheckWithGameInFront();
  EXPECT_EQ(CurrentProfile(), 0);
}

class SharedBlockTest : public MonitorTest {
 protected:
  plat::MappingBlock Section() { return world.sync.MappingBytes(names::kSharedSection); }

  // What the customizer would write: the section's block with CurrentProfile.
  void CustomizerWrites(std::int32_t currentProfile) {
    // Relies on CurrentProfile being the first member of the block: the four bytes go to offset 0
    // and the rest of the section stays as it was.
    std::memcpy(Section().data, &currentProfile, sizeof currentProfile);
  }
};

TEST_F(SharedBlockTest, StartUpLeavesTheLoadedBlockInTheSection) {
  WriteFile("config.ini", "[Setting]\r\nCurrentProfile=3\r\nMouseColor=9\r\n");
  Start();
  ASSERT_EQ(Section().size, sizeof(ProfileData));
  EXPECT_EQ(std::memcmp(Section().data, &Window().WorkingBlock(), sizeof(ProfileData)), 0);
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, 3);
  EXPECT_EQ(Window().WorkingBlock().MouseColor, 9);
  // Without a profile file the name is made from the index plus one, so index 4 gives Default5.
  EXPECT_STREQ(Window().WorkingBlock().Profiles[4].ProFileName, "Default5");
}

TEST_F(SharedBlockTest, AHeldLockDelaysTheCopyUntilItIsReleased) {
  Start();
  world.sync.HoldFromOutside(names::kSharedMutex);
  CustomizerWrites(4);
  // The reload below blocks this thread on the lock, so a second thread has to release it. It
  // first waits until the monitor is seen waiting, which makes the check for -1, the value from
  // before the reload, meaningful.
  std::thread customizer([this] {
    while (world.sync.Waiting(names::kSharedMutex) == 0) std::this_thread::yield();
    EXPECT_EQ(Window().WorkingBlock().CurrentProfile, -1);
    world.sync.ReleaseFromOutside(names::kSharedMutex);
  });
  Send(msg::kCustomizerReload, 0, 0);
  customizer.join();
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, 4);
  EXPECT_FALSE(world.sync.OwnedHere(names::kSharedMutex));
}

TEST_F(SharedBlockTest, AnAbandonedLockSkipsTheReadButNotTheWriteAndIsReleased) {
  Start();
  CustomizerWrites(4);
  world.sync.InjectAbandoned(names::kSharedMutex);
  Send(msg::kCustomizerReload, 0, 0);
  // The section holds 4, yet the working block keeps -1: data left by an owner that died is not
  // read.
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, -1);
  EXPECT_FALSE(world.sync.OwnedHere(names::kSharedMutex));

  world.sync.InjectAbandoned(names::kSharedMutex);
  Send(msg::kDeviceEvent, 0x7000, 2);
  std::int32_t written;
  std::memcpy(&written, Section().data, sizeof written);
  // The device event with 2 selects profile 1, and this value replaces the 4 in the section
  // despite the abandoned lock.
  EXPECT_EQ(written, 1);
  EXPECT_FALSE(world.sync.OwnedHere(names::kSharedMutex));
}

TEST_F(SharedBlockTest, WithoutASectionStartUpGoesOnAndNothingIsCopied) {
  world.sync.FailMappings(true);
  Start();
  EXPECT_EQ(app->Process().DeviceState, kDeviceConnected);
  // With no section there is nothing to guard, so the lock is never waited for, at start-up or
  // later.
  EXPECT_TRUE(LinesStartingWith("WaitForever").empty());
  Send(msg::kCustomizerReload, 0, 0);
  Send(msg::kDeviceEvent, 0x7000, 2);
  EXPECT_TRUE(LinesStartingWith("WaitForever").empty());
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, 1);
}

// Another program made the section first, too small for a block: the
// monitor runs on as without a section and never touches its bytes.
TEST_F(SharedBlockTest, ASectionTooSmallForTheBlockIsNoSection) {
  constexpr std::uint32_t kShort = 4096;
  world.sync.PreCreateMapping(names::kSharedSection, kShort);
  const plat::MappingBlock outside = Section();
  std::memset(outside.data, 0x5A, outside.size);
  Start();
  EXPECT_EQ(app->Process().DeviceState, kDeviceConnected);
  // The view of the short section must not stay open in the monitor.
  EXPECT_EQ(world.sync.OpenViews(), 0u);
  Send(msg::kCustomizerReload, 0, 0);
  Send(msg::kDeviceEvent, 0x7000, 2);
  EXPECT_TRUE(LinesStartingWith("WaitForever").empty());
  EXPECT_EQ(Window().WorkingBlock().CurrentProfile, 1);
  ASSERT_EQ(Section().size, kShort);
  EXPECT_TRUE(std::all_of(outside.data, outside.data + kShort,
                          [](std::uint8_t byte) { return byte == 0x5A; }));
}

TEST_F(SharedBlockTest, AFailedWaitCopiesNothingAndReleasesNothing) {
  Start();
  world.log.Clear();
  world.sync.FailWaits(names::kSharedMutex, true);
  Send(msg::kDeviceEvent, 0x7000, 2);
  EXPECT_EQ(LinesStartingWith("WaitForever").size(), 1u);
  // A failed wait gives no ownership, so releasing the lock would be wrong.
  EXPECT_TRUE(LinesStartingWith("ReleaseMutex").empty());
  std::int32_t written;
  std::memcpy(&written, Section().data, sizeof written);
  // The section still holds the start-up value, although the event asked for a write.
  EXPECT_EQ(written, -1);
}

}  // namespace
}  // namespace monitor_test
