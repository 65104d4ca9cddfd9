// The registry values of the Windows pointer settings under
// HKEY_CURRENT_USER, and a snapshot of them that puts back what a test
// changed: the Wine prefix is shared by the whole run.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {
namespace input {

struct PointerValueName {
  const char* key;  // below HKEY_CURRENT_USER
  const char* name;
};

constexpr PointerValueName kPointerValueNames[] = {
    {"Control Panel\\Mouse", "DoubleClickSpeed"},   {"Control Panel\\Mouse", "MouseSensitivity"},
    {"Control Panel\\Mouse", "MouseTrails"},        {"Control Panel\\Mouse", "MouseSpeed"},
    {"Control Panel\\Mouse", "MouseThreshold1"},    {"Control Panel\\Mouse", "MouseThreshold2"},
    {"Control Panel\\Desktop", "WheelScrollLines"},
};

// The value as text (RegQueryValueExA); "(absent)" when there is none.
std::string ReadPointerValue(const PointerValueName& value);

class PointerRegistrySnapshot {
 public:
  PointerRegistrySnapshot();
  // Writes every value back as it was, and deletes those that were absent.
  void Restore() const;

 private:
  struct Saved {
    PointerValueName value;
    bool present;
    DWORD type;
    std::vector<BYTE> data;
  };
  std::vector<Saved> saved_;
};

}  // namespace input
}  // namespace e2e
