// Media functions of the mouse's buttons: commands to a running Winamp,
// chosen by the profile's MediaOption, and the volume and mute keys.
#include <windows.h>

#include "InputCodes.h"
#include "InputTest.h"

namespace e2e {
namespace input {
namespace {

constexpr unsigned kMediaEvent = 0xF000;
constexpr int kWinamp = 3;
// lParam of a multimedia key stroke: repeat count 1, scan code 0, extended.
constexpr unsigned long kStrokeDown = 0x01000001;
constexpr unsigned long kStrokeUp = 0xC1000001;

enum MediaCode : unsigned {
  kNext = 33,
  kPrevious = 34,
  kPlayPause = 35,
  kStop = 36,
  kMute = 37,
  kVolumeUp = 38,
  kVolumeDown = 39,
};

bool IsCommand(const TargetMessage& message) { return message.message == WM_COMMAND; }
bool IsKey(const TargetMessage& message) { return message.IsKey(); }

class MediaPlayer : public InputTest {
 protected:
  void Press(unsigned code) { DeviceEvent(kMediaEvent, code); }
  void Release(unsigned code) { DeviceEvent(kMediaEvent, kReleased | code); }
  void Click(unsigned code) {
    ASSERT_NO_FATAL_FAILURE(Press(code));
    ASSERT_NO_FATAL_FAILURE(Release(code));
  }
};

// Play/pause alternates between Winamp's play and pause commands, starting
// with play; the releases send nothing.
TEST_F(MediaPlayer, WinampGetsPlayAndPauseInTurnAndTheTrackCommands) {
  const struct {
    MediaCode code;
    unsigned long command;
  } kPresses[] = {
      {kPlayPause, 40045}, {kPlayPause, 40046}, {kPlayPause, 40045},
      {kNext, 40048},      {kPrevious, 40044},  {kStop, 40047},
  };
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText().Set("MediaOption", kWinamp)}));
  ASSERT_NO_FATAL_FAILURE(StartTarget("--winamp"));
  std::vector<ExpectedMessage> expected;
  for (const auto& press : kPresses) {
    ASSERT_NO_FATAL_FAILURE(Click(press.code));
    expected.push_back(Exactly(WM_COMMAND, "winamp", press.command, 0));
  }
  target->WaitForMessages(expected.size(), IsCommand);
  Sleep(100);
  EXPECT_TRUE(MessagesAre(target->Messages(IsCommand), expected));
}

// With a MediaOption that names no player, the track functions do nothing,
// and leave Winamp's play state alone: after a switch to a profile that
// chooses Winamp, the first play/pause is the play command.
TEST_F(MediaPlayer, UnknownPlayerSendsNothingToWinamp) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles(
      {ProfileText().Set("MediaOption", 7), ProfileText().Set("MediaOption", kWinamp)}));
  ASSERT_NO_FATAL_FAILURE(StartTarget("--winamp"));
  for (MediaCode code : {kPlayPause, kNext, kStop}) ASSERT_NO_FATAL_FAILURE(Click(code));
  ASSERT_NO_FATAL_FAILURE(DeviceEvent(kProfileEvent, 2));
  ASSERT_NO_FATAL_FAILURE(Click(kPlayPause));
  target->WaitForMessages(1, IsCommand);
  Sleep(100);
  EXPECT_TRUE(MessagesAre(target->Messages(IsCommand), {Exactly(WM_COMMAND, "winamp", 40045, 0)}));
}

// Mute and volume are strokes of the multimedia keys (extended, scan code
// 0) to the foreground window. Volume repeats every 300 ms from the press
// until the release; mute and a short volume press give one stroke.
TEST_F(MediaPlayer, MuteAndVolumeAreKeyStrokesThatVolumeRepeatsWhileHeld) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  ASSERT_NO_FATAL_FAILURE(Click(kMute));
  ASSERT_NO_FATAL_FAILURE(Click(kVolumeDown));
  const unsigned long long pressedUs = MicrosecondsNow();
  ASSERT_NO_FATAL_FAILURE(Press(kVolumeUp));
  Sleep(1000);
  ASSERT_NO_FATAL_FAILURE(Release(kVolumeUp));
  // Events are handled in turn: once the stroke of a mute that follows has
  // come, every stroke of the volume repeat has come before it.
  ASSERT_NO_FATAL_FAILURE(Click(kMute));
  std::vector<TargetMessage> keys = target->WaitForMessages(1, [](const TargetMessage& m) {
    return m.message == WM_KEYUP && m.wParam == VK_VOLUME_MUTE;
  });
  keys = target->Messages(IsKey);
  ASSERT_GE(keys.size(), 6u) << Describe(keys);
  EXPECT_TRUE(MessagesAre({keys.end() - 2, keys.end()},
                          {Exactly(WM_KEYDOWN, "keys", VK_VOLUME_MUTE, kStrokeDown),
                           Exactly(WM_KEYUP, "keys", VK_VOLUME_MUTE, kStrokeUp)}));
  keys.resize(keys.size() - 2);
  // Well past the next tick of the repeat, had it not been stopped.
  Sleep(400);
  EXPECT_EQ(target->Messages(IsKey).size(), keys.size() + 2) << "the volume repeat went on\n"
                                                             << Describe(target->Messages(IsKey));

  ASSERT_GE(keys.size(), 4u) << Describe(keys);
  const size_t volumeUpStrokes = (keys.size() - 4) / 2;
  std::vector<ExpectedMessage> expected;
  for (unsigned vk : {VK_VOLUME_MUTE, VK_VOLUME_DOWN}) {
    expected.push_back(Exactly(WM_KEYDOWN, "keys", vk, kStrokeDown));
    expected.push_back(Exactly(WM_KEYUP, "keys", vk, kStrokeUp));
  }
  for (size_t i = 0; i < volumeUpStrokes; ++i) {
    expected.push_back(Exactly(WM_KEYDOWN, "keys", VK_VOLUME_UP, kStrokeDown));
    expected.push_back(Exactly(WM_KEYUP, "keys", VK_VOLUME_UP, kStrokeUp));
  }
  ASSERT_TRUE(MessagesAre(keys, expected));
  // Held about 1,000 ms: the stroke at the press and at 300, 600, 900 ms.
  EXPECT_GE(volumeUpStrokes, 3u) << Describe(keys);
  for (size_t i = 6; i < keys.size(); i += 2) {
    EXPECT_GE(MsAfter(pressedUs, keys[i]), 300.0 * static_cast<double>((i - 4) / 2))
        << "stroke " << (i - 4) / 2 << "\n"
        << Describe(keys);
  }
}

bool MachineKeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Starting a player that is not installed only reads the registry: the
// look-up leaves no key behind below HKEY_LOCAL_MACHINE.
TEST_F(MediaPlayer, StartingAPlayerThatIsNotInstalledCreatesNoKey) {
  const struct {
    int option;
    const char* key;
  } kPlayers[] = {
      {1, "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4"},
      {2, "SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command"},
      {kWinamp, "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command"},
  };
  std::vector<ProfileText> profiles;
  for (const auto& player : kPlayers) {
    if (MachineKeyExists(player.key)) GTEST_SKIP() << player.key << " exists in this prefix";
    profiles.push_back(ProfileText().Set("MediaOption", player.option));
  }
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles(profiles));
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    SCOPED_TRACE(kPlayers[i].key);
    ASSERT_NO_FATAL_FAILURE(DeviceEvent(kProfileEvent, static_cast<unsigned>(i + 1)));
    ASSERT_NO_FATAL_FAILURE(Click(32));
    // The mute stroke comes after the look-up has been made.
    const std::size_t before = target->Messages(IsKey).size();
    ASSERT_NO_FATAL_FAILURE(Click(kMute));
    ASSERT_GE(target->WaitForMessages(before + 2, IsKey).size(), before + 2);
    EXPECT_FALSE(MachineKeyExists(kPlayers[i].key));
  }
}

}  // namespace
}  // namespace input
}  // namespace e2e
