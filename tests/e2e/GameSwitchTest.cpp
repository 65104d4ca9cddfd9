// Game switching: while the mouse is connected, the profile that names the
// program owning the foreground window becomes current, checked every
// 2,000 ms. The game is foreground_app.exe copied under the game's name into
// another folder than the profile names.
#include <memory>
#include <ostream>
#include <string>

#include "Files.h"
#include "RunningMonitorTest.h"
#include "SharedBlockReader.h"

namespace e2e {
namespace {

constexpr DWORD kCheckPeriodMs = 2000;
constexpr char kGameTitle[] = "Foreground App";

// The pointer settings of a default profile come with it, so that the
// switch leaves the system's pointer as it is.
std::string GameProfile(const std::string& gameFile) {
  return "[Setting]\r\nGameFile=" + gameFile +
         "\r\nDbleClickSpeed=500\r\n"
         "ScrollWheelSpeed=3\r\nScrollWheelFlag=0\r\nMouseSpeed=10\r\nAcceleration=10\r\n"
         "AccelerationFlag=0\r\nMouseTrails=4\r\nbMouseTrails=0\r\nOrientation=0\r\n";
}

struct GameCase {
  const char* name;
  const char* gameFile;  // in profile 2
  const char* program;   // the file name the game runs under
};

// In octal, \311 is É and \351 is é in the Western code page: the system's
// comparison folds the accented capital as well.
const GameCase kGameCases[] = {
    {"OtherFolderAndCase", "C:\\Games\\Foo\\Game.EXE", "game.exe"},
    {"AccentedCapital", "C:\\Jeux\\\311CRAN.EXE", "\351cran.exe"},
};

void PrintTo(const GameCase& c, std::ostream* out) { *out << c.name; }

DWORD ForegroundProcess() {
  DWORD owner = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &owner);
  return owner;
}

class GameSwitch : public RunningMonitorTest, public ::testing::WithParamInterface<GameCase> {
 protected:
  void TearDown() override {
    if (game_ != nullptr) {
      HWND window = FindWindowOfProcess(kGameTitle, game_->Id());
      if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
      if (!game_->WaitForExit(kBoundMs)) game_->Terminate();
      game_.reset();
    }
    RunningMonitorTest::TearDown();
  }

  // The folder that holds the program folder: not the game's folder of the
  // profile.
  std::string GameFolder() const {
    return folder.Path().substr(0, folder.Path().find_last_of('\\'));
  }

  // Starts the game from <temp folder>\<program>; true once its window is in
  // the foreground.
  bool StartGameInFront(const char* program) {
    const std::string game = JoinPath(GameFolder(), program);
    const std::string app = JoinPath(ProgramDirectory(), "foreground_app.exe");
    if (!CopyFileA(app.c_str(), game.c_str(), FALSE)) return false;
    game_ = std::make_unique<ChildProcess>(game, "", GameFolder());
    return game_->Started() && WaitFor([&] { return ForegroundProcess() == game_->Id(); });
  }

  std::unique_ptr<ChildProcess> game_;
};

TEST_P(GameSwitch, SwitchesOnceToTheProfileOfTheGameInFront) {
  folder.WriteProfile(2, GameProfile(GetParam().gameFile));
  ASSERT_NE(LaunchMonitor(true), nullptr);
  ASSERT_TRUE(StartCustomizer());
  const int before = static_cast<int>(folder.MouseLog().Calls().size());

  ASSERT_TRUE(StartGameInFront(GetParam().program)) << "the game did not come to the foreground";
  EXPECT_TRUE(WaitFor([] { return ReadSharedInt32(kCurrentProfileOffset) == 2; },
                      2 * kCheckPeriodMs + 1000))
      << "CurrentProfile in the shared section: "
      << ReadSharedInt32(kCurrentProfileOffset).value_or(-100);
  EXPECT_EQ(WaitForMessages(kCustomizer, kProfileChanged, 0).size(), 1u);
  const int told = WaitForCommand(ActiveProfileCommand(2), before, 15000);
  ASSERT_GE(told, 0) << "the mouse was not told\n" << folder.MouseLog().Text();

  // Two more checks with the game still in front change nothing.
  Sleep(2 * kCheckPeriodMs + 200);
  EXPECT_EQ(ForegroundProcess(), game_->Id()) << "the game left the foreground";
  EXPECT_EQ(folder.LogOf(kCustomizer).Messages(kProfileChanged).size(), 1u)
      << folder.LogOf(kCustomizer).Text();
  EXPECT_EQ(ReadSharedInt32(kCurrentProfileOffset), 2);
  EXPECT_EQ(folder.MouseLog().FindWrite("SetFeature", ActiveProfileCommand(2), told + 1), -1)
      << folder.MouseLog().Text();
  EXPECT_EQ(folder.ConfigInt("Setting", "CurrentProfile", -1), 0) << "config.ini was written";
}

INSTANTIATE_TEST_SUITE_P(Games, GameSwitch, ::testing::ValuesIn(kGameCases),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
