// vmousectl: sends one command to the virtual mouse of the folder this
// program lies in, for instance
//   vmousectl event 0x4000 3     device event: class, argument
//   vmousectl arrive             the mouse is plugged in
//   vmousectl remove             the mouse is unplugged
//   vmousectl fault fail         every write the mouse would take fails (0)
//   vmousectl fault delay 200    every write takes 200 ms longer
//   vmousectl fault hang         every write waits until the mode changes
//   vmousectl fault hang locked  the same, holding the library's lock: every
//                                open and close waits for the write as well
//   vmousectl fault crash        the next write faults inside the call
//                                (SettingsThread)
//   vmousectl fault crash-event  the next event faults on the library's own
//                                thread (the one that reads these commands)
//   vmousectl fault crash-window the library faults on the monitor's window
//                                thread at once
//   vmousectl fault none         writes behave again
// Exit code 0 when the command was delivered, 2 when no monitor has the
// virtual mouse open in this folder, 1 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "../common/ModuleFolder.h"
#include "../virtual_mouse/MailslotName.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: vmousectl event <class> <argument> | arrive | remove |\n"
                 "                 fault none|fail|delay <ms>|hang|hang locked|crash|\n"
                 "                       crash-event|crash-window\n");
    return 1;
  }
  std::string command = argv[1];
  for (int i = 2; i < argc; ++i) command += std::string(" ") + argv[i];

  const std::string name = MailslotNameFor(ModuleFolder(nullptr));
  HANDLE slot = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (slot == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "vmousectl: no virtual mouse is listening (%s)\n", name.c_str());
    return 2;
  }
  DWORD written = 0;
  const BOOL sent =
      WriteFile(slot, command.data(), static_cast<DWORD>(command.size()), &written, nullptr);
  CloseHandle(slot);
  return sent && written == command.size() ? 0 : 2;
}
