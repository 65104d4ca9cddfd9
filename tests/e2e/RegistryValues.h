// Reading and writing single registry values, for the logon entries and the
// Apps & features entry that the setup program changes.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// REG_SZ or REG_EXPAND_SZ (unexpanded); false when the value is missing.
bool ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                        std::string* value);
bool ReadRegistryDword(HKEY root, const std::string& key, const std::string& name,
                       DWORD* value);
bool RegistryKeyExists(HKEY root, const std::string& key);
bool WriteRegistryString(HKEY root, const std::string& key, const std::string& name,
                         const std::string& value);
void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name);
// The key with all its subkeys and values.
void DeleteRegistryTree(HKEY root, const std::string& key);

}  // namespace e2e
