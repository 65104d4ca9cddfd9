// The Win32 backend as one bundle, for WinMain. Deliberately free of
// <windows.h> so that the shell can include it.
#pragma once

#include "platform/Platform.h"

namespace plat {

// The process-wide set of Win32 implementations, built on first use.
Platform& Win32Platform();

}  // namespace plat
