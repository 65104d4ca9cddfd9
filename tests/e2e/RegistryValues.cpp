/*
 * Wraps the ANSI registry API so that tests can read, write and clean up values with plain bool
 * results. Each call names the root, key and value afresh, and no handle outlives the function
 * that opened it. Failures of the readers and the writer come back as false without the error
 * code, while the two deletions report nothing.
 */
#include "RegistryValues.h"

#include <vector>

namespace e2e {

bool ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                        std::string* value) {
  DWORD size = 0;
  // Without RRF_NOEXPAND the variables in a REG_EXPAND_SZ would not come back as stored. This
  // first call only asks for the size in bytes.
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                       RRF_NOEXPAND, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<char> text(size + 1);
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                       RRF_NOEXPAND, nullptr, text.data(), &size) != ERROR_SUCCESS) {
    return false;
  }
  *value = text.data();
  return true;
}

bool ReadRegistryDword(HKEY root, const std::string& key, const std::string& name,
                       DWORD* value) {
  DWORD size = sizeof *value;
  return RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, value,
                      &size) == ERROR_SUCCESS;
}

bool RegistryKeyExists(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

bool WriteRegistryString(HKEY root, const std::string& key, const std::string& name,
                         const std::string& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating null: "abc" is stored as 4 bytes.
  const LONG result =
      RegSetValueExA(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueA(opened, name.c_str());
  RegCloseKey(opened);
}

void DeleteRegistryTree(HKEY root, const std::string& key) { RegDeleteTreeA(root, key.c_str()); }

}  // namespace e2e
