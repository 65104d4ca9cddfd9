// The crash response of the portable backend: no filter, but a test can
// crash the program on purpose and see what the program's part did (its
// input and tray calls land in the other fakes) and whether a real filter
// would have started a fresh monitor. Writes no log lines, so that the call
// logs of the program's other work stay as they are.
//
// Thread-safe.
#pragma once

#include <atomic>

#include "platform/CrashHandling.h"

namespace plat {

class PortableCrashHandling : public CrashHandling {
 public:
  void SetResponder(CrashResponder* responder) override { responder_ = responder; }
  void ShutdownBegun() override { shutdownBegun_ = true; }

  // Test hooks.
  // What the filter does for the program: the responder's steps, in the
  // filter's order. True when it would restart the monitor (shutdown has
  // not begun; the limit on restarts is the filter's own, not modelled).
  bool Crash() {
    CrashResponder* responder = responder_;
    if (responder != nullptr) {
      responder->CrashReleaseHeldInput();
      responder->CrashRemoveTrayIcon();
    }
    return !shutdownBegun_;
  }
  CrashResponder* Responder() const { return responder_; }
  bool ShutdownHasBegun() const { return shutdownBegun_; }

 private:
  std::atomic<CrashResponder*> responder_{nullptr};
  std::atomic<bool> shutdownBegun_{false};
};

}  // namespace plat
