// qmxprofile: the profile tool. On Windows it also reads the running
// monitor's shared section (`live`).
#include <iostream>

#include "cli/Commands.h"

#ifdef _WIN32
#include "platform/win32/Win32Backends.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  plat::SyncSystem* sync = &plat::win32::Sync();
#else
  plat::SyncSystem* sync = nullptr;
#endif
  return RunQmxProfile(argc, argv, std::cout, std::cerr, sync);
}
