// The Win32 backend as one bundle, for WinMain. Deliberately free of
// <windows.h> so that the shell can include it.
#pragma once

#include "platform/Platform.h"

namespace plat {

// The process-wide set of Win32 implementations, built on first use.
Platform& Win32Platform();

// Called first thing by each of the program's threads: gives the system back
// the committed pages of the caller's stack below its frame (see
// Win32Stack.cpp).
void ReleaseUnusedStack();

// Installs the process's crash response (Win32CrashFilter.cpp), first thing
// in main. Before it starts a fresh monitor, the crash response asks the
// window with this title, the customizer, to close.
void InstallCrashFilter(const char* customizerTitle);

// At the end of main: a crash on another thread during the shutdown (the
// shutdown gave up on that thread) is given the time to finish its dump and
// its record, and ends the process itself.
void AwaitCrashResponse();

// In a monitor that a crashed one started, waits (with bounds) for that one
// to end and for the single-instance mutex and the shared block's lock to be
// gone; false when the lock stays, and the monitor is then not to start. In
// any other monitor, true at once.
bool TakeOverFromCrashedMonitor(const char* instanceMutex, const char* sharedLock);

}  // namespace plat
