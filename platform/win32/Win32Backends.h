// The Win32 implementation of each platform area, one instance per process.
// Win32Platform bundles them; each is defined in the file of its area.
#pragma once

#include "platform/PeerWindows.h"
#include "platform/Platform.h"

namespace plat::win32 {

WindowSystem& Windows();
ThreadSystem& Threads();
SyncSystem& Sync();
ProfileFiles& Ini();
Registry& RegistryAccess();
InputSink& Input();
WindowAccess& OtherWindows();
Shell& ShellOperations();
ProcessList& Processes();
PointerSystem& Pointer();
Libraries& LibraryLoader();
ProcessServices& Process();
Clock& SystemClock();
Trace& DebugTrace();
CrashHandling& CrashResponse();
// Not part of plat::Platform: only the profile tool talks to the monitor
// from outside.
PeerWindows& Peers();

}  // namespace plat::win32
