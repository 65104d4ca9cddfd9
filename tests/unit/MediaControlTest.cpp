/*
 * Checks which window messages, key strokes, timer calls and program starts MediaControl produces
 * for a media key code and a chosen player. A test sets up windows and registry values in the
 * fakes, sends presses and releases through the fixture, then compares the recorded calls with an
 * exact list, so an extra call fails as well as a missing one. The window tree records messages
 * and program starts, the input sink records strokes and pauses, and FakeTimers logs timer starts
 * and stops. FakeTimers does not call the object itself: a test passes ticks on by calling
 * OnVolumeTimer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "input/MediaControl.h"
#include "platform/portable/FakeWindowTree.h"
#include "platform/portable/MemoryRegistry.h"
#include "platform/portable/RecordingInputSink.h"

namespace {

using plat::FakeWindowTree;
using plat::RegistryRoot;
using plat::WindowHandle;
using Call = FakeWindowTree::Call;

constexpr std::uint32_t kWmCommand = 0x0111;
constexpr int kMediaPress = 0;
constexpr int kMediaRelease = 1;
// The player choice, passed as the last argument of DispatchMediaFunction. Values outside 0 to 3,
// such as the 7 and -1 used further down, match no player, though mute and volume still work with
// them.
constexpr std::int32_t kWindowsMediaPlayer = 0;
constexpr std::int32_t kITunes = 1;
constexpr std::int32_t kRealPlay = 2;
constexpr std::int32_t kWinamp = 3;

// Looked up under LocalMachine. The iTunes path is read from the value named "path", the other
// three from the key's default value, which is written as an empty name.
constexpr char kWmpKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe";
constexpr char kITunesKey[] = "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4";
constexpr char kRealPlayKey[] =
    "SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command";
constexpr char kWinampKey[] = "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";

// Timers on a virtual clock: Advance fires each running timer's ticks.
class FakeTimers : public TimerControl {
 public:
  // Starting an id that is already running replaces its entry, so its first tick is counted afresh
  // from the current virtual time.
  void StartTimer(std::uintptr_t id, std::uint32_t ms) override {
    running_[id] = Timer{ms, now_ + ms};
    log.push_back("start " + std::to_string(id) + " " + std::to_string(ms));
  }
  void StopTimer(std::uintptr_t id) override {
    running_.erase(id);
    log.push_back("stop " + std::to_string(id));
  }
  // Goes through the time one millisecond at a time, end included, so ticks of several timers come
  // in time order, and in id order within one millisecond. A timer started at 0 with 300 ms ticks
  // at 300, 600 and 900 during Advance(1000). onTick must not stop the timer it is called for:
  // that would erase the map entry the loop stands on.
  template <typename OnTick>
  void Advance(std::uint64_t ms, OnTick onTick) {
    const std::uint64_t end = now_ + ms;
    for (; now_ <= end; ++now_) {
      for (auto& [id, timer] : running_) {
        if (timer.due != now_) continue;
        timer.due += timer.period;
        onTick(id, now_);
      }
    }
    // The loop ends one past `end`, so the clock is set back. The next Advance visits this
    // millisecond again, but a timer that ticked in it has already had its due time moved on and
    // does not tick twice.
    now_ = end;
  }
  std::vector<std::string> log;

 private:
  struct Timer {
    std::uint64_t period;
    std::uint64_t due;
  };
  std::map<std::uintptr_t, Timer> running_;
  std::uint64_t now_ = 0;
};

// Thread 7 is the one the bring-to-front test expects input to be attached to, so the two numbers
// must change together.
WindowHandle AddMonitorWindow(FakeWindowTree& tree) {
  const WindowHandle monitor = tree.AddWindow(0, "Afx:Monitor", "QMX Driver Monitor", 0, {});
  tree.SetThreadOf(monitor, 7);
  return monitor;
}

class MediaControlTest : public ::testing::Test {
 protected:
  void Press(int code, std::int32_t option) {
    media.DispatchMediaFunction(code, kMediaPress, option);
  }
  void Release(int code, std::int32_t option) {
    media.DispatchMediaFunction(code, kMediaRelease, option);
  }
  void SetDefaultValue(const char* key, const std::string& text) {
    registry.SetString(RegistryRoot::LocalMachine, key, "", text);
  }
  // The sink's lines for `count` full strokes: virtual key, scan code 00, flags. Flag 1 marks an
  // extended key and 3 adds the key-up bit, so one stroke is a line ending in 1 and a line ending
  // in 3.
  std::vector<std::string> Strokes(const char* vk, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      lines.push_back(std::string("key ") + vk + " 00 1");
      lines.push_back(std::string("key ") + vk + " 00 3");
    }
    return lines;
  }

  // The order of these members matters: monitor is made from tree, and media is built from the
  // other five, so it has to stay last.
  FakeWindowTree tree;
  const WindowHandle monitor = AddMonitorWindow(tree);
  plat::RecordingInputSink sink;
  plat::MemoryRegistry registry;
  FakeTimers timers;
  MediaControl media{sink, tree, registry, timers, monitor};
};

// The press made before the window exists must not flip the play/pause state. The presses that
// find the window send 40045, 40046 and 40045; had the missed one counted, the list would begin
// with 40046. Releases add no call.
TEST_F(MediaControlTest, WinampPlayPauseAlternatesAndWaitsForAWindow) {
  Press(35, kWinamp);  // no Winamp yet: state kept
  const WindowHandle winamp = tree.AddWindow(0, "Winamp v1.x", "Winamp", 0, plat::Rect{});
  for (int i = 0; i < 3; ++i) {
    Press(35, kWinamp);
    Release(35, kWinamp);
  }
  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Sent(winamp, kWmCommand, 40045, 0),
                                             Call::Sent(winamp, kWmCommand, 40046, 0),
                                             Call::Sent(winamp, kWmCommand, 40045, 0)}));
}

// A key code and the lParam expected for it. The message, 0x0319, is WM_APPCOMMAND, which carries
// its command in the high word: code 35 gives 0x000E, which is play/pause.
struct AppCommandCase {
  int code;
  plat::LParam lParam;
};

class MediaAppCommandTest : public MediaControlTest,
                            public ::testing::WithParamInterface<AppCommandCase> {};

// The player's window is open, yet the message goes to the monitor window, whose handle is also
// the wParam.
TEST_P(MediaAppCommandTest, WindowsMediaPlayerCommandIsPostedToTheMonitorWindow) {
  tree.AddWindow(0, "WMPlayerApp", "Windows Media Player", 0, plat::Rect{});
  Press(GetParam().code, kWindowsMediaPlayer);
  EXPECT_EQ(tree.Calls(),
            (std::vector<Call>{Call::Posted(monitor, 0x0319, monitor, GetParam().lParam)}));
}

INSTANTIATE_TEST_SUITE_P(Commands, MediaAppCommandTest,
                         ::testing::Values(AppCommandCase{33, 0x000B0000},
                                           AppCommandCase{34, 0x000C0000},
                                           AppCommandCase{35, 0x000E0000},
                                           AppCommandCase{36, 0x000D0000}));

struct SentCommandCase {
  std::int32_t player;
  const char* windowClass;
  int code;
  plat::WParam id;
};

class MediaSentCommandTest : public MediaControlTest,
                             public ::testing::WithParamInterface<SentCommandCase> {};

TEST_P(MediaSentCommandTest, RealPlayAndWinampTakeWmCommand) {
  const SentCommandCase& c = GetParam();
  const WindowHandle player = tree.AddWindow(0, c.windowClass, "", 0, plat::Rect{});
  Press(c.code, c.player);
  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Sent(player, kWmCommand, c.id, 0)}));
}

// Winamp's code 35 has no row because its id depends on the presses before it; the alternation
// test covers it.
INSTANTIATE_TEST_SUITE_P(
    Commands, MediaSentCommandTest,
    ::testing::Values(SentCommandCase{kRealPlay, "GeminiWindowClass", 33, 0x000100CB},
                      SentCommandCase{kRealPlay, "GeminiWindowClass", 34, 0x000100CC},
                      SentCommandCase{kRealPlay, "GeminiWindowClass", 35, 0x000100C8},
                      SentCommandCase{kRealPlay, "GeminiWindowClass", 36, 0x000100C9},
                      SentCommandCase{kWinamp, "Winamp v1.x", 33, 40048},
                      SentCommandCase{kWinamp, "Winamp v1.x", 34, 40044},
                      SentCommandCase{kWinamp, "Winamp v1.x", 36, 40047}));

// An unresponsive iTunes must not hold up the sequence or change it.
TEST_F(MediaControlTest, ITunesNextIsSentKeysWithGapsAndPlayIsPostedSpace) {
  const WindowHandle itunes = tree.AddWindow(0, "iTunes", "iTunes", 0, plat::Rect{});
  tree.MakeUnresponsive(itunes);
  std::vector<std::size_t> callsAtWaits;
  // Notes how many messages had gone out at each wait, which ties the waits to their places in the
  // sequence.
  sink.SetWaitHook(
      [&](std::uint32_t, std::uint64_t) { callsAtWaits.push_back(tree.Calls().size()); });

  Press(33, kITunes);
  Press(35, kITunes);

  // The lParams follow the WM_KEYDOWN and WM_KEYUP layout: repeat count 1 in the low word, then
  // the scan code, bit 24 for an extended key, and the top two bits set on release. The right
  // arrow is thus 0x014D0001 down and 0xC14D0001 up. Ctrl (0x11) goes down first and up last, so
  // the arrow falls inside it.
  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Sent(itunes, 0x0100, 0x11, 0x001D0001),
                                             Call::Sent(itunes, 0x0100, 0x27, 0x014D0001),
                                             Call::Sent(itunes, 0x0101, 0x27, 0xC14D0001),
                                             Call::Sent(itunes, 0x0101, 0x11, 0xC01D0001),
                                             Call::Posted(itunes, 0x0100, 0x20, 0x00390001),
                                             Call::Posted(itunes, 0x0101, 0x20, 0xC0390001)}));
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>(4, "wait 100")));
  // A wait follows each of the first three messages, and one separates the space's press from its
  // release, after message 5. None follows Ctrl's release, message 4.
  EXPECT_EQ(callsAtWaits, (std::vector<std::size_t>{1, 2, 3, 5}));
}

// Previous is next's sequence with the left arrow; stop is play/pause's space
// stroke. The window must have both the class and the title of iTunes.
TEST_F(MediaControlTest, ITunesPreviousAndStopGoToTheWindowWithItsClassAndTitle) {
  tree.AddWindow(0, "iTunes", "Library", 0, plat::Rect{});
  tree.AddWindow(0, "Player", "iTunes", 0, plat::Rect{});
  const WindowHandle itunes = tree.AddWindow(0, "iTunes", "iTunes", 0, plat::Rect{});

  Press(34, kITunes);
  Press(36, kITunes);

  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Sent(itunes, 0x0100, 0x11, 0x001D0001),
                                             Call::Sent(itunes, 0x0100, 0x25, 0x014B0001),
                                             Call::Sent(itunes, 0x0101, 0x25, 0xC14B0001),
                                             Call::Sent(itunes, 0x0101, 0x11, 0xC01D0001),
                                             Call::Posted(itunes, 0x0100, 0x20, 0x00390001),
                                             Call::Posted(itunes, 0x0101, 0x20, 0xC0390001)}));
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>(4, "wait 100")));
}

// With half matches alone no pause is taken either, so a missing window costs the caller no time.
TEST_F(MediaControlTest, ITunesCommandsNeedAWindowWithBothClassAndTitle) {
  tree.AddWindow(0, "iTunes", "Library", 0, plat::Rect{});
  tree.AddWindow(0, "Player", "iTunes", 0, plat::Rect{});
  for (int code : {33, 34, 35, 36}) Press(code, kITunes);
  EXPECT_TRUE(tree.Calls().empty());
  EXPECT_TRUE(sink.Lines().empty());
}

// `stored` is the registry text and `run` the exact text expected to be started, quotes included.
struct LaunchCase {
  std::int32_t player;
  const char* key;
  const char* valueName;
  const char* stored;
  const char* run;  // null: nothing started
};

class MediaLaunchTest : public MediaControlTest,
                        public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(MediaLaunchTest, StartsTheProgramPathOnlyWhenItNamesThePlayer) {
  const LaunchCase& c = GetParam();
  registry.SetString(RegistryRoot::LocalMachine, c.key, c.valueName, c.stored);
  Press(32, c.player);
  const std::vector<Call> expected =
      c.run == nullptr ? std::vector<Call>{} : std::vector<Call>{Call::Ran(c.run)};
  EXPECT_EQ(tree.Calls(), expected);
}

// For RealPlay and Winamp the program is cut out of the command line: the text between the first
// quotes, or the rest when the closing quote is missing. The name must be in that part, in either
// case: WINAMP.EXE passes, while "winamp" as an argument of player.exe starts nothing. The iTunes
// text is run as stored, with its quotes, and a right path in the default value instead of "path"
// is ignored.
INSTANTIATE_TEST_SUITE_P(
    Players, MediaLaunchTest,
    ::testing::Values(
        LaunchCase{kRealPlay, kRealPlayKey, "", "\"C:\\Program Files\\Real\\RealPlay.exe\" \"%L\"",
                   "C:\\Program Files\\Real\\RealPlay.exe"},
        LaunchCase{kWinamp, kWinampKey, "", "\"C:\\Program Files\\Winamp\\winamp.exe",
                   "C:\\Program Files\\Winamp\\winamp.exe"},
        LaunchCase{kWinamp, kWinampKey, "", "C:\\Winamp\\WINAMP.EXE", "C:\\Winamp\\WINAMP.EXE"},
        LaunchCase{kWinamp, kWinampKey, "", "\"C:\\Tools\\player.exe\" \"winamp\"", nullptr},
        LaunchCase{kRealPlay, kRealPlayKey, "", "", nullptr},
        LaunchCase{kITunes, kITunesKey, "path", "\"C:\\Program Files\\iTunes\\iTunes.exe\"",
                   "\"C:\\Program Files\\iTunes\\iTunes.exe\""},
        LaunchCase{kITunes, kITunesKey, "path", "C:\\Music\\player.exe", nullptr},
        LaunchCase{kITunes, kITunesKey, "", "C:\\iTunes\\iTunes.exe", nullptr}));

// The look-ups only read the registry: a player that is not installed
// leaves no key behind.
TEST_F(MediaControlTest, PlayerNotInstalledStartsNothingAndCreatesNoKey) {
  // Windows Media Player differs from the rest here: its missing value still leads to a start
  // call, while the other three make none.
  for (std::int32_t player : {kWindowsMediaPlayer, kITunes, kRealPlay, kWinamp}) Press(32, player);
  EXPECT_EQ(tree.Calls(), (std::vector<Call>{Call::Ran("")}));  // the expanded empty WMP path
  for (const char* key : {kWmpKey, kITunesKey, kRealPlayKey, kWinampKey}) {
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, key)) << key;
  }
}

// The foreground window belongs to thread 5 and the monitor window to thread 7. Windows limits
// which threads may change the foreground, so input is attached to the foreground thread around
// the call and must be detached after it. A path is registered too, but the open window wins and
// nothing is started.
TEST_F(MediaControlTest, WindowsMediaPlayerAlreadyOpenIsBroughtToTheFront) {
  SetDefaultValue(kWmpKey, "%ProgramFiles%\\Windows Media Player\\wmplayer.exe");
  const WindowHandle other = tree.AddWindow(0, "Notepad", "", 0, plat::Rect{});
  tree.SetThreadOf(other, 5);
  tree.SetForegroundWindow(other);
  const WindowHandle wmp =
      tree.AddWindow(0, "WMPlayerApp", "Windows Media Player", 0, plat::Rect{});

  Press(32, kWindowsMediaPlayer);

  EXPECT_EQ(tree.Calls(),
            (std::vector<Call>{Call::InputAttached(5, 7, true), Call::ForegroundSet(wmp),
                               Call::InputAttached(5, 7, false)}));
}

TEST_F(MediaControlTest, WindowsMediaPlayerNotOpenIsStartedFromExpandedPath) {
  SetDefaultValue(kWmpKey, "%ProgramFiles%\\Windows Media Player\\wmplayer.exe");
  tree.SetEnvironment("ProgramFiles", "C:\\Program Files");
  Press(32, kWindowsMediaPlayer);
  EXPECT_EQ(
      tree.Calls(),
      (std::vector<Call>{Call::Ran("C:\\Program Files\\Windows Media Player\\wmplayer.exe")}));
}

// The press strokes at once and the ticks at 300, 600 and 900 add three more, hence four strokes;
// the next tick would be due at 1200. The release strokes nothing and stops the timer.
TEST_F(MediaControlTest, VolumeHeldForOneSecondStrokesAtPressAndEvery300Ms) {
  std::vector<std::size_t> strokesAtTicks;
  std::vector<std::uint64_t> tickTimes;
  Press(38, kWinamp);
  timers.Advance(1000, [&](std::uintptr_t id, std::uint64_t now) {
    ASSERT_EQ(id, MediaControl::kVolumeTimer);
    media.OnVolumeTimer();
    tickTimes.push_back(now);
  });
  Release(38, kWinamp);

  EXPECT_EQ(tickTimes, (std::vector<std::uint64_t>{300, 600, 900}));
  EXPECT_EQ(sink.Lines(), Strokes("AF", 4));
  EXPECT_EQ(timers.log, (std::vector<std::string>{"start 101 300", "stop 101"}));
}

// Ticks are called directly here, without the timer. The press and the first tick stroke AE; the
// release of 38 then replaces the remembered code, so the second tick strokes AF.
TEST_F(MediaControlTest, VolumeDownRepeatsDownAndReleaseRemembersItsCode) {
  Press(39, kWinamp);
  media.OnVolumeTimer();
  Release(38, kWinamp);  // a release remembers its code too
  media.OnVolumeTimer();
  std::vector<std::string> expected = Strokes("AE", 2);
  const std::vector<std::string> up = Strokes("AF", 1);
  expected.insert(expected.end(), up.begin(), up.end());
  EXPECT_EQ(sink.Lines(), expected);
}

// With no known player only mute and volume work.
TEST_F(MediaControlTest, UnknownPlayerLeavesOnlyMuteAndVolume) {
  tree.AddWindow(0, "Winamp v1.x", "", 0, plat::Rect{});
  tree.AddWindow(0, "WMPlayerApp", "Windows Media Player", 0, plat::Rect{});
  SetDefaultValue(kWinampKey, "C:\\Winamp\\winamp.exe");
  // Windows and a registry path are in place for real players, so falling back to one of them
  // would show up as a recorded call.
  for (std::int32_t option : {7, -1}) {
    for (int code = 32; code <= 36; ++code) Press(code, option);
  }
  EXPECT_TRUE(tree.Calls().empty());
  EXPECT_TRUE(sink.Calls().empty());

  Press(37, 7);
  Release(37, 7);
  Press(38, 7);
  Release(38, 7);
  Press(39, 7);
  Release(39, 7);
  std::vector<std::string> expected = Strokes("AD", 1);
  for (const char* vk : {"AF", "AE"}) {
    const std::vector<std::string> more = Strokes(vk, 1);
    expected.insert(expected.end(), more.begin(), more.end());
  }
  EXPECT_EQ(sink.Lines(), expected);
  // Two start and stop pairs, for codes 38 and 39: mute strokes once on its press and starts no
  // timer.
  EXPECT_EQ(timers.log,
            (std::vector<std::string>{"start 101 300", "stop 101", "start 101 300", "stop 101"}));
}

}  // namespace
