/*
 * Gathers the Win32 implementations into the one Platform that the program works through. The
 * initialisers are matched by position, so their order must follow Platform's own, and a new area
 * needs its entry at the right place.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32Backends.h"

namespace plat {

Platform& Win32Platform() {
  static Platform platform{win32::Windows(),      win32::Threads(),         win32::Sync(),
                           win32::Ini(),          win32::RegistryAccess(),  win32::Input(),
                           win32::OtherWindows(), win32::ShellOperations(), win32::Processes(),
                           win32::Pointer(),      win32::LibraryLoader(),   win32::Process(),
                           win32::SystemClock(),  win32::DebugTrace(),
                           win32::CrashResponse()};
  return platform;
}

}  // namespace plat
