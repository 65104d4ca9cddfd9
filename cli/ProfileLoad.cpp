/*
 * Loads profile files and config.ini through PortableProfileFiles, and builds a whole ProfileData
 * block around one profile. Each function makes its own file access object, so no state is shared
 * between calls.
 */
#include "cli/ProfileLoad.h"

#include <cstring>

#include "inifiles/PortableProfileFiles.h"
#include "profiles/IniFile.h"
#include "profiles/IniNames.h"
#include "profiles/ProfileStore.h"

bool Readable(const std::string& path) {
  plat::PortableProfileFiles files;
  return ProfileFileExists(files, path);
}

// The zeroing comes first so that fields the file does not set read as 0.
ProfileRecord LoadProfileRecord(const std::string& path) {
  ProfileRecord record;
  std::memset(&record, 0, sizeof record);
  plat::PortableProfileFiles files;
  ReadProfileFile(record, files, path);
  return record;
}

// The defaults go into all slots before the given profile replaces one. Slots count from 1 and the
// array from 0: slot 3 fills Profiles[2] and sets CurrentProfile to 2. The slot is not checked
// here.
ProfileData BlockWithProfileInSlot(const ProfileRecord& profile, int slot) {
  ProfileData block;
  std::memset(&block, 0, sizeof block);
  ResetProfileData(block);
  for (int i = 0; i < kProfileCount; ++i) MakeDefaultProfile(block.Profiles[i], i);
  block.Profiles[slot - 1] = profile;
  block.CurrentProfile = slot - 1;
  return block;
}

ConfigValues LoadConfigValues(const std::string& path) {
  plat::PortableProfileFiles files;
  const IniFile config(files, path);
  // The braces zero osd before GetStruct.
  ConfigValues values{};
  values.currentProfile = config.GetInt(ini::kSettingSection, ini::kCurrentProfileKey, -1);
  values.mouseType = config.GetInt(ini::kSettingSection, ini::kMouseTypeKey, -1);
  values.mouseColor = config.GetInt(ini::kSettingSection, ini::kMouseColorKey, -1);
  values.device = config.GetInt(ini::kSettingSection, ini::kDeviceKey, -1);
  values.osdSettingsValid =
      config.GetStruct(ini::kOsdSettingSection, ini::kOsdConfigKey, &values.osd, sizeof values.osd);
  values.macroOsdNumber = config.GetString(ini::kMacroOsdSection, ini::kNumberKey, "");
  values.macroOsdName = config.GetString(ini::kMacroOsdSection, ini::kMacroNameKey, "");
  values.osdMessage = config.GetString(ini::kOsdDataSection, ini::kMessageKey, "");
  return values;
}
