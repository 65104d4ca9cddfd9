// Profile files and config.ini read as the monitor reads them, through the
// INI functions on real files.
#pragma once

#include <string>

#include "profiles/Config.h"
#include "profiles/ProfileData.h"

// False when the file cannot be opened for reading.
bool Readable(const std::string& path);

// The record the monitor's start-up holds for this file: every byte 0 (as
// after ResetProfileData), then ReadProfileFile.
ProfileRecord LoadProfileRecord(const std::string& path);

// The block an upload is built from when this profile lies in on-board slot
// `slot` (1-4) and every other profile is missing (the defaults): as after
// start-up with config.ini naming that slot's profile as current.
ProfileData BlockWithProfileInSlot(const ProfileRecord& profile, int slot);

// The values of config.ini the monitor reads or writes.
struct ConfigValues {
  std::int32_t currentProfile, mouseType, mouseColor, device;  // -1 when absent
  bool osdSettingsValid;
  OsdSettings osd;  // all 0 unless valid
  std::string macroOsdNumber, macroOsdName, osdMessage;
};

ConfigValues LoadConfigValues(const std::string& path);
