// qmxprofile: the profile tool. On Windows it also reaches the running
// monitor (`live`, `apply`, `switch`, `backup`, `restore`).
#include <iostream>

#include "cli/Commands.h"

#ifdef _WIN32
#include "platform/win32/Win32Backends.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  MonitorAccess access{plat::win32::Sync(), plat::win32::Peers(), plat::win32::SystemClock(), {}};
  MonitorAccess* monitor = &access;
#else
  MonitorAccess* monitor = nullptr;
#endif
  return RunQmxProfile(argc, argv, std::cout, std::cerr, monitor);
}
