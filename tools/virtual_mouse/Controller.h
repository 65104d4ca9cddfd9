// Takes commands for the virtual mouse from outside the process: a thread
// reads the folder's mailslot (written by vmousectl.exe) and hands every
// message to the command handler.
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

  HANDLE mailslot_ = INVALID_HANDLE_VALUE;
  HANDLE thread_ = nullptr;
  HMODULE module_ = nullptr;
  Handler handler_ = nullptr;
  volatile LONG stopRequested_ = 0;
};
