// The fault modes of the virtual mouse, set from vmousectl.exe: for its
// writes (SetFeature and WriteUSB) a driver that fails every write, one that
// is slow, and one whose write never returns until the mode is cleared (in
// the locked variant the hung write holds the library's lock, so that every
// other call of the library waits for it too, as in a driver that guards its
// exports with one lock), and one whose next write faults (an access
// violation inside the call); and a library that faults on its own thread
// when it next reports an event, or on the monitor's window thread.
#pragma once

#include <windows.h>

#include <string>

class WriteFaults {
 public:
  enum class Mode { None, Fail, Delay, Hang, HangLocked, Crash, CrashEvent, CrashWindow };
  struct Setting {
    Mode mode = Mode::None;
    DWORD delayMs = 0;
  };

  WriteFaults();
  ~WriteFaults();
  WriteFaults(const WriteFaults&) = delete;
  WriteFaults& operator=(const WriteFaults&) = delete;

  // "none", "fail", "delay <ms>", "hang", "hang locked", "crash",
  // "crash-event" or "crash-window"; false (and no change) for anything
  // else.
  bool Set(const std::string& command);
  Setting Current();
  // Waits until the mode is no longer a hang. The library stays loaded from
  // then on, even if the monitor frees it while the write waits.
  void WaitUntilReleased();

  // True once for a set crash mode: the mode is then cleared.
  bool TakeCrash(Mode mode);

  // The mode as the log names it: "none", "fail", "delay 200", "hang",
  // "hang locked", "crash", ...
  static std::string Describe(const Setting& setting);

 private:
  CRITICAL_SECTION lock_;
  Setting setting_;
  HANDLE released_;  // manual reset; not signalled while the mode is a hang
};
