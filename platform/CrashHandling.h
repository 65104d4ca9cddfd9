// The response to a crash: an unhandled exception on any thread of the
// process. The backend's filter releases what the program holds, removes its
// tray icon, writes a minidump, starts a fresh monitor unless shutdown has
// begun or the restarts ran out, and ends the process.
#pragma once

namespace plat {

// The program's part of that response. The filter calls these on the thread
// that faulted while the others still run: they allocate nothing, wait for
// nothing that another thread may hold for long, and work on any state the
// program may be in.
class CrashResponder {
 public:
  // Every key and button that a macro or a key combination holds comes up,
  // and no more input is sent.
  virtual void CrashReleaseHeldInput() = 0;
  virtual void CrashRemoveTrayIcon() = 0;

 protected:
  ~CrashResponder() = default;
};

class CrashHandling {
 public:
  virtual ~CrashHandling() = default;

  // The responder that a crash calls from now on; null for none (the object
  // it was is going away).
  virtual void SetResponder(CrashResponder* responder) = 0;
  // The monitor is ending as it was asked to: a crash from now on ends it
  // without a restart.
  virtual void ShutdownBegun() = 0;
};

}  // namespace plat
