/*
 * Reads pointer settings from the current user's registry as raw bytes with their type. The same
 * query serves the text form that tests compare and the snapshot, which keeps the bytes
 * unconverted so that they can be written back exactly.
 */
#include "PointerRegistry.h"

namespace e2e {
namespace input {
namespace {

bool Query(const PointerValueName& value, DWORD* type, std::vector<BYTE>* data) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, value.key, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  BYTE buffer[512] = {};
  DWORD size = sizeof buffer;
  const bool read =
      RegQueryValueExA(key, value.name, nullptr, type, buffer, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  // The query sets size to the bytes stored, including a terminator: "420" usually gives 4.
  if (read) data->assign(buffer, buffer + size);
  return read;
}

}  // namespace

std::string ReadPointerValue(const PointerValueName& value) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(value, &type, &data)) return "(absent)";
  std::string text(data.begin(), data.end());
  // Another type is spelled out, so a value stored as REG_DWORD cannot pass for the expected text;
  // it starts with "(type 4)".
  if (type != REG_SZ) return "(type " + std::to_string(type) + ") " + text;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

PointerRegistrySnapshot::PointerRegistrySnapshot() {
  for (const PointerValueName& value : kPointerValueNames) {
    Saved saved{value, false, 0, {}};
    saved.present = Query(value, &saved.type, &saved.data);
    saved_.push_back(saved);
  }
}

// Writes the registry only and does not apply the settings to the running system. A key that
// cannot be opened is skipped so that the remaining values are still restored.
void PointerRegistrySnapshot::Restore() const {
  for (const Saved& saved : saved_) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, saved.value.key, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      continue;
    }
    if (saved.present) {
      RegSetValueExA(key, saved.value.name, 0, saved.type, saved.data.data(),
                     static_cast<DWORD>(saved.data.size()));
    } else {
      RegDeleteValueA(key, saved.value.name);
    }
    RegCloseKey(key);
  }
}

}  // namespace input
}  // namespace e2e
