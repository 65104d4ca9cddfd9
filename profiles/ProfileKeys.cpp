/*
 * Builds the key names for profile file lookups, adding the index to array and button keys.
 */
#include "profiles/ProfileKeys.h"

#include "profiles/IniNames.h"

std::string ProfileKeyName(const ProfileIntegerKey& key, int index) {
  return key.count == 1 ? std::string(key.name) : key.name + std::to_string(index);
}

std::string ButtonRecordKeyName(int button) {
  return ini::kMacroKeyInfoKey + std::to_string(button);
}
