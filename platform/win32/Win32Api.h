// The system headers of the Win32 backend, and the conversions between the
// opaque handles of the platform interfaces and the system's handle types.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Only after windows.h, on which they build.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

// Two interface operations share their names with the system's A/W macros;
// the backend always calls the ...A functions by their full names.
#undef AppendMenu
#undef LoadString

#include <cstdint>

namespace plat::win32 {

// A handle that crossed the boundary as an integer, back in its system type.
template <class SystemHandle>
SystemHandle Native(std::uintptr_t handle) {
  return reinterpret_cast<SystemHandle>(handle);
}

// A system handle as the integer the interfaces carry.
template <class SystemHandle>
std::uintptr_t Opaque(SystemHandle handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace plat::win32
