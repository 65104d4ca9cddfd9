// The game check on the window and process-list fakes alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/portable/PortablePlatform.h"
#include "shell/GameWatcher.h"

namespace {

// Checks which profile the game watcher picks for the window in front, with no monitor running.
// Each table row gets a fresh fake platform and settings block, so nothing carries over between
// rows. The expected value is the index of the profile to switch to, or -1 to stay, which also
// covers a match on the current profile. After each call no process snapshot may be left open.
struct GameCase {
  const char* what;
  const char* games[5];  // GameFile of each profile
  int current;
  const char* inFront;  // the process owning the foreground window; null: none in front
  int expected;
};

const GameCase kGameCases[] = {
    {"folder and case differ", {"", "", "C:\\Games\\Foo\\Game.EXE", "", ""}, 0, "game.exe", 2},
    {"lowest match wins", {"", "game.exe", "", "  D:\\x\\GAME.exe  ", ""}, 0, "Game.exe", 1},
    {"the current profile's game", {"", "", "game.exe", "", ""}, 2, "game.exe", -1},
    {"a folder only", {"", "", "C:\\Games\\", "", ""}, 0, "game.exe", -1},
    {"a drive-relative name", {"", "", "", "", "D:game.exe"}, 0, "game.exe", 4},
    {"another program in front", {"", "", "game.exe", "", ""}, 0, "explorer.exe", -1},
    {"nothing in front", {"", "", "game.exe", "", ""}, 0, nullptr, -1},
    {"no profile names a game", {"", "", "", "", ""}, 1, "game.exe", -1},
};

TEST(GameWatcher, MatchTable) {
  for (const GameCase& c : kGameCases) {
    plat::PortablePlatform world;
    auto block = std::make_unique<ProfileData>();
    std::memset(block.get(), 0, sizeof(ProfileData));
    block->CurrentProfile = c.current;
    for (int i = 0; i < 5; ++i) {
      // The block was zeroed, so stopping one byte short keeps the name terminated.
      std::strncpy(block->Profiles[i].GameFile, c.games[i], sizeof block->Profiles[i].GameFile - 1);
    }
    world.processes.SetProcesses({{4, "System"}, {1234, "Game.exe"}, {77, "explorer.exe"}});
    if (c.inFront != nullptr) {
      const plat::WindowHandle window = world.windows.AddForeignWindow("front");
      // Any name but explorer.exe maps to process 1234, listed as Game.exe; a row with another
      // program needs its own id here and in the list above.
      world.windows.SetProcessId(window, std::string(c.inFront) == "explorer.exe" ? 77 : 1234);
      world.windows.MakeForeground(window);
    }
    GameWatcher games(world.windows, world.processes);
    EXPECT_EQ(games.ProfileToSwitchTo(*block), c.expected) << c.what;
    EXPECT_EQ(world.processes.OpenSnapshots(), 0u) << c.what;
  }
}

}  // namespace
