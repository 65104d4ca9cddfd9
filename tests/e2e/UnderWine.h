// Whether the tests run under Wine, for the few results in which Wine
// differs from Windows.
#pragma once

#include <windows.h>

namespace e2e {
namespace input {

inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace input
}  // namespace e2e
