// Takes commands for the virtual mouse from outside the process: a thread
// reads the folder's mailslot (written by vmousectl.exe) and hands every
// message to the command handler. It waits for messages without a time-out,
// so that an idle mouse costs the process no CPU time; Stop wakes it with an
// empty message.
#pragma once

#include <windows.h>

#include <string>

class Controller {
 public:
  using Handler = void (*)(const std::string& command);

  // Creates the mailslot before returning, so that a command sent right after
  // is not lost; false when it cannot be created.
  bool Start(HMODULE module, const std::string& mailslotName, Handler handler);
  // Ends the thread; a command being handled is finished first.
  void Stop();

 private:
  static DWORD WINAPI Run(void* self);

  std::string mailslotName_;
  HANDLE mailslot_ = INVALID_HANDLE_VALUE;
  HANDLE thread_ = nullptr;
  HMODULE module_ = nullptr;
  Handler handler_ = nullptr;
  volatile LONG stopRequested_ = 0;
};
