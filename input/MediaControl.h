// Media buttons: mute and volume strokes, and the start and control of the
// media player that the profile names.
#pragma once

#include <cstdint>

#include "input/TimerControl.h"
#include "platform/InputSink.h"
#include "platform/Registry.h"
#include "platform/WindowAccess.h"

class MediaControl {
 public:
  // Repeats the held volume stroke.
  static constexpr std::uintptr_t kVolumeTimer = 101;
  static constexpr std::uint32_t kVolumeRepeatMs = 300;

  MediaControl(plat::InputSink& sink, plat::WindowAccess& windows, plat::Registry& registry,
               TimerControl& timers, plat::WindowHandle monitorWindow);

  // Media code 32 to 39 of a device event; released is non-zero for a
  // release. mediaOption is the current profile's player: 0 Windows Media
  // Player, 1 iTunes, 2 RealPlay, 3 Winamp; any other value (-1 without a
  // current profile) leaves only mute and volume working.
  void DispatchMediaFunction(int code, int released, std::int32_t mediaOption);

  // Tick of kVolumeTimer: one more stroke of the volume key last pressed.
  void OnVolumeTimer();

 private:
  enum class Command { Next, Previous, PlayPause, Stop };

  void LaunchPlayer(std::int32_t player);
  void PlayerCommand(std::int32_t player, Command command);

  void LaunchWindowsMediaPlayer();
  void LaunchNamedProgram(const char* keyPath, const char* valueName, bool quotedPath,
                          const char* programName);
  void BringToFront(plat::WindowHandle window);
  void WindowsMediaPlayerCommand(Command command);
  void ITunesCommand(Command command);
  void RealPlayCommand(Command command);
  void WinampCommand(Command command);
  void VolumeStroke(std::uint8_t virtualKey);

  plat::InputSink& sink_;
  plat::WindowAccess& windows_;
  plat::Registry& registry_;
  TimerControl& timers_;
  plat::WindowHandle monitorWindow_;
  int volumeCode_ = 0;     // 38 or 39, the last volume event
  int winampPlaying_ = 0;  // 1 after a play went to Winamp, 0 after a pause
};
