// MacroThread and the player it plays with: one macro per request, on the
// player's own timeline; the release of what a macro holds; the bound of
// the shutdown's wait.
//
// Threads: the window thread calls everything but Serve, MacroThread's
// loop. ReleaseHeldKeys may be called from any thread (a crash filter's
// too). A thread given up on holds this object until it ends, nothing else.
#pragma once

#include <cstdint>
#include <memory>

#include "input/MacroPlayer.h"
#include "platform/InputSink.h"
#include "platform/ThreadSystem.h"
#include "shell/WorkerThread.h"

class MacroWorker : public std::enable_shared_from_this<MacroWorker> {
 public:
  // How long shutdown waits for MacroThread, which sends nothing once its
  // held keys were released and may only sleep out the wait it is in.
  static constexpr std::uint32_t kStopBoundMs = 1000;

  MacroWorker(plat::ThreadSystem& threads, plat::InputSink& input);
  MacroWorker(const MacroWorker&) = delete;
  MacroWorker& operator=(const MacroWorker&) = delete;

  // For the button functions, which start and stop macros.
  MacroPlayer& Player() { return player_; }

  void Start(std::uint32_t stackSize);
  bool PostPlayRequest();
  std::uint32_t ThreadId() const { return thread_.Id(); }

  // The macro stopped for good, and every key and button it holds released.
  void ReleaseHeldKeys() { player_.ReleaseAndStop(); }
  // WM_QUIT, waited for up to kStopBoundMs.
  void Stop() { thread_.Stop(kStopBoundMs); }
  bool Ended() { return thread_.Ended(); }

  // MacroThread: plays a macro per request until WM_QUIT.
  void Serve();

 private:
  plat::ThreadSystem& threads_;
  MacroPlayer player_;
  WorkerThread thread_;
};
