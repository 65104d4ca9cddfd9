// Plays a button's macro: timed key and mouse-button presses and releases,
// a set number of passes, on the macro thread. Each action comes at its
// stored time, the sum of the delays before it in the playback (see
// MacroTimeline). A start request on the window thread copies the macro out
// of the profile; pressing a macro button while one plays stops it, and the
// keys it still holds are released.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "input/MacroTimeline.h"
#include "platform/InputSink.h"
#include "profiles/ProfileData.h"

// The macro being played: a copy, so that editing or switching profiles does
// not change it underneath the player.
struct MacroSlots {
  MacroAction Actions[kMaxMacroActions] = {};
  int End = 0;     // ActionCount, at most kMaxMacroActions
  int Passes = 1;  // RepeatCount, at least 1
};

class MacroPlayer {
 public:
  explicit MacroPlayer(plat::InputSink& sink);

  // Window thread, on the press of a button. `postPlayRequest` posts thread
  // message 1648 to the macro thread.
  void StartMacro(const ProfileData& block, int button,
                  const std::function<bool()>& postPlayRequest);

  // Macro thread, on message 1648: plays what the last start request copied.
  void OnPlayRequest();

  // Macro thread. Plays actions start..end-1 `passes` times.
  void PlayMacro(const MacroSlots& slots, int start, int end, int passes);

  // Asks a playing macro to stop at its next check point (at shutdown, before
  // the macro thread is joined).
  void RequestStop();

  // Window thread, when the session ends (the process may be ended at any
  // moment) and first thing when the monitor closes: stops the macro for
  // good and releases at once, newest first, every key and button it holds
  // down. The macro thread sends no input after this, and no macro starts
  // again.
  void ReleaseAndStop();

  bool Playing() const;

 private:
  // A key or button that the macro holds down, as it was sent: a key's
  // release names the virtual key and scan code of its press, whatever the
  // keyboard layout of the thread that releases it (layouts are per thread).
  struct HeldInput {
    std::uint8_t code;  // 240-244: a mouse button
    std::uint8_t vk;    // a key: what its press sent
    std::uint8_t scan;
  };
  // Each key or button at most once, the most recently pressed last.
  using HeldInputs = std::vector<HeldInput>;

  static void BookKeepHeld(HeldInputs& held, const HeldInput& input, std::uint8_t kind);

  bool StopSeen() const;
  void PlayPass(const MacroSlots& slots, int start, int end);
  void PlayAction(const MacroAction& action);
  void PlayMouseAction(std::uint8_t code, std::uint8_t kind, std::uint32_t delay);
  void PlayKeyAction(std::uint8_t code, std::uint8_t kind, std::uint32_t delay);
  void EmulateTypematic(std::uint8_t vk, std::uint8_t scan, std::uint32_t delay);
  template <class Input>
  bool SendInput(const HeldInput& held, std::uint8_t kind, Input input);
  void ReleaseHeld(int start);
  void Release(const HeldInput& held);
  void TraceEnd(int start, int end);

  plat::InputSink& sink_;
  MacroTimeline timeline_;  // the macro thread's alone

  // Shared between the window thread and the macro thread. The lock covers
  // the test of MacroPlaying, the copy into slots_ and the macro thread's
  // setting of MacroPlaying, so the slots never change while being read.
  //
  // The lock also covers each input event of the macro thread with the
  // book-keeping of held_, so that ReleaseAndStop on the window thread sees
  // every key pressed so far and nothing is pressed after it.
  std::mutex lock_;
  MacroSlots slots_;
  HeldInputs held_;        // pressed and not released; one playback
  bool released_ = false;  // ReleaseAndStop ran
  std::atomic<std::int32_t> g_iCurAction{0};
  std::atomic<std::int32_t> StopRequested{0};
  std::atomic<std::int32_t> MacroPlaying{0};
};
