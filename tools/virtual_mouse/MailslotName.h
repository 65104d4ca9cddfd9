// The controller's mailslot is named after the program folder, so that
// virtual mice in different folders (parallel test runs) never share one.
// hiddriver.dll and vmousectl.exe lie in the same folder and derive the same
// name from it.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string MailslotNameFor(const std::string& folder) {
  std::uint32_t hash = 2166136261u;  // FNV-1a over the case-folded path
  for (const char c : folder) {
    const char folded =
        c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    hash = (hash ^ static_cast<unsigned char>(folded)) * 16777619u;
  }
  char name[64];
  std::snprintf(name, sizeof name, "\\\\.\\mailslot\\qmx_vmouse_%08x", static_cast<unsigned>(hash));
  return name;
}
