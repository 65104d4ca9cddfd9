// Opaque handles that cross the platform boundary. Zero means "none".
// On Windows each is the system handle's bits; the portable backend hands out
// its own small numbers.
#pragma once

#include <cstdint>

namespace plat {

using WindowHandle = std::uintptr_t;  // HWND
using ModuleHandle = std::uintptr_t;  // HMODULE / HINSTANCE
using ObjectHandle = std::uintptr_t;  // HANDLE: mutex, mapping, thread, snapshot
using KeyHandle = std::uintptr_t;     // HKEY
using IconHandle = std::uintptr_t;    // HICON
using MenuHandle = std::uintptr_t;    // HMENU

// Window-procedure argument and result types, as wide as a pointer.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Calling convention of the driver library's exports (design: __stdcall).
#if defined(_WIN32) && !defined(_WIN64)
#define PLAT_STDCALL __stdcall
#else
#define PLAT_STDCALL
#endif

}  // namespace plat
