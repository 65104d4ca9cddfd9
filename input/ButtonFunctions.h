// What a mouse button does when it is pressed or released: hold a key
// combination (with the key repeating while the button is held) or ask for
// its macro. Runs on the monitor window's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "input/MacroPlayer.h"
#include "input/TimerControl.h"
#include "platform/InputSink.h"
#include "profiles/ProfileData.h"

// A KeyCombination: byte 0 the key code, byte 1 the modifier bits (0x01 none,
// overriding the others; 0x02 Shift, 0x04 Ctrl, 0x08 Alt, 0x10 Windows).
void ComboPress(plat::InputSink& sink, std::uint32_t combination);
void ComboRepeat(plat::InputSink& sink, std::uint32_t combination);
void ComboRelease(plat::InputSink& sink, std::uint32_t combination);

class ButtonFunctions {
 public:
  ButtonFunctions(plat::InputSink& sink, MacroPlayer& player, TimerControl& timers);

  // `argument`: low byte the button number from 1, high byte 0 for a press
  // and non-zero for a release. `postPlayRequest` is handed to StartMacro.
  void DispatchButtonFunction(const ProfileData& block, std::uint16_t argument,
                              const std::function<bool()>& postPlayRequest);

  // Timer 102 tick.
  void OnComboTimer();

  // Any thread, when the process is about to end without its shutdown (a
  // crash): releases the combination a button holds, and from then on no
  // combination is pressed or repeated.
  void ReleaseHeldCombination();

  static constexpr std::uintptr_t kComboTimer = 102;

 private:
  void PressCombination(std::uint32_t combination);
  void ReleaseCombination(std::uint32_t combination);

  plat::InputSink& sink_;
  MacroPlayer& player_;
  TimerControl& timers_;
  // One for all buttons: a second combination button takes the repeat over.
  std::atomic<std::uint32_t> activeCombination_{0};
  bool firstRepeat_ = false;
  std::atomic<bool> combinationHeld_{false};
  std::atomic<bool> stopped_{false};
};
