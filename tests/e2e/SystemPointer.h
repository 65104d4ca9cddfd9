// The user's pointer settings in the registry (HKEY_CURRENT_USER\Control
// Panel\Mouse and \Desktop) and in the running system.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "ExpectedBlock.h"
#include "ProgramFolder.h"

namespace e2e {

// Writes the seven values ReadPointerSettings reads, as REG_SZ texts.
bool SetPointerRegistry(const PointerRegistry& values);
// A REG_SZ value under HKEY_CURRENT_USER\<key>; "<missing>" when absent.
std::string RegistryText(const char* key, const char* value);

// Keeps the seven values as they are and puts them back when it goes, so
// that a test leaves the registry as it found it.
class PointerRegistrySaver {
 public:
  PointerRegistrySaver();
  ~PointerRegistrySaver();
  PointerRegistrySaver(const PointerRegistrySaver&) = delete;
  PointerRegistrySaver& operator=(const PointerRegistrySaver&) = delete;

 private:
  std::map<std::string, std::string> saved_;
};

// What a fresh process sees of the running system's pointer settings
// (SystemParametersInfoA and GetDoubleClickTime, asked by the customizer
// stand-in started with "--query-pointer"): a fresh process is needed
// because a process keeps the values it has read once.
struct SystemPointer {
  bool read = false;
  int doubleClickTime = 0;
  int wheelScrollLines = 0;
  int mouseTrails = 0;
  int mouseSpeed = 0;
  int mouse[3] = {};  // SPI_GETMOUSE: threshold 1, threshold 2, acceleration
  std::string text;
};
SystemPointer QuerySystemPointer(const ProgramFolder& folder);

}  // namespace e2e
