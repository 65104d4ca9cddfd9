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

}  // namespace plat
