/*
 * Fills the settings block at start-up from config.ini and the five profile files. LoadProfiles
 * reads the global values, then for each profile either reads its file or builds defaults, and
 * last lets the caller refresh the current profile. Reading is driven by the tables in
 * ProfileKeys.h: each key is looked up by name and stored at its offset in the record. The
 * defaults apply to a missing file as a whole, not to single keys missing from an existing file.
 */
#include "profiles/ProfileStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "profiles/Config.h"
#include "profiles/IniFile.h"
#include "profiles/IniNames.h"
#include "profiles/ProfileKeys.h"

namespace {

// Stored for an integer key the file lacks, which keeps it apart from a stored 0. As
// CurrentProfile it means that no profile is selected.
constexpr std::int32_t kAbsent = -1;

void StoreInteger(ProfileRecord& record, const ProfileIntegerKey& key, int index,
                  std::int32_t value) {
  // Entry `index` lies index * width bytes past the first: CpiLevel_X3 goes to 820 + 4 * 3 = 832.
  auto* field = reinterpret_cast<unsigned char*>(&record) + key.offset +
                key.width * static_cast<std::size_t>(index);
  if (key.width == 1) {
    *field = static_cast<unsigned char>(value & 0xFF);
  } else {
    // Copying bytes makes no assumption about alignment, which the packed record does not promise.
    std::memcpy(field, &value, sizeof value);
  }
}

// Cuts the text so that the terminator always fits: for a field of 250, a text of 249 is kept
// whole and one of 250 loses its last character. The size must be at least 1. Bytes after the
// terminator keep their old content.
void CopyText(char* field, std::size_t size, const std::string& text) {
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

constexpr std::int32_t kDefaultCpiLevels[8] = {8, 16, 24, 32, 40, 64, 100, 320};
constexpr std::int32_t kDefaultLevelColors[8] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF,
                                                 0x00FF00FF, 0x00FFFF00, 0x000061FF, 0x00FFFFFF};
constexpr std::uint8_t kDefaultDpiIndicators[10] = {1, 2, 3, 4, 4, 5, 5, 6, 6, 0};
// Indexed by button. Buttons 6 to 13 get type 0, and no entry is 5, 16 or 17, so no default button
// needs a combination, macro or path.
constexpr std::uint8_t kDefaultFunctionTypes[kButtonsPerProfile] = {1, 2, 3, 8, 7, 13, 0, 0,
                                                                    0, 0, 0, 0, 0, 0,  9, 10};

// Both arrays must have the same type and length, so a default table of the wrong size does not
// compile.
template <typename T, std::size_t N>
void CopyArray(T (&field)[N], const T (&values)[N]) {
  std::memcpy(field, values, sizeof field);
}

void MakeDefaultButtons(ProfileRecord& record) {
  // Clears macros, paths and parameters left from earlier content, since the loop sets just two
  // fields of each record.
  std::memset(record.MacroKeyInfo, 0, sizeof record.MacroKeyInfo);
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    record.MacroKeyInfo[b].ButtonIndex = static_cast<std::uint8_t>(b);
    record.MacroKeyInfo[b].FunctionType = kDefaultFunctionTypes[b];
  }
}

}  // namespace

bool ProfileFileExists(plat::ProfileFiles& files, const std::string& path) {
  return files.CanOpenForReading(path.c_str());
}

void ReadProfileFile(ProfileRecord& record, plat::ProfileFiles& files, const std::string& path) {
  const IniFile ini(files, path);
  const char* section = ini::kSettingSection;
  for (const ProfileTextKey& key : kProfileTextKeys) {
    CopyText(reinterpret_cast<char*>(&record) + key.offset, key.size,
             ini.GetString(section, key.name, ""));
  }
  for (const ProfileIntegerKey& key : kProfileIntegerKeys) {
    for (int index = 0; index < key.count; ++index) {
      const std::int32_t value = ini.GetInt(section, ProfileKeyName(key, index).c_str(), kAbsent);
      StoreInteger(record, key, index, value);
    }
  }
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    // The result is not checked: a record that cannot be read stays as it was.
    ini.GetStruct(section, ButtonRecordKeyName(b).c_str(), &record.MacroKeyInfo[b],
                  sizeof(MacroKeyInfo));
  }
}

void MakeDefaultProfile(ProfileRecord& record, int i) {
  // The name counts from 1 but the file from 0, so Default0.gmp belongs to the profile named
  // "Default1".
  std::snprintf(record.ProFileName, sizeof record.ProFileName, "Default%d", i + 1);
  record.GameFile[0] = '\0';
  record.DbleClickSpeed = 500;
  record.ScrollWheelSpeed = 3;
  record.ScrollWheelFlag = 0;
  record.MouseSpeed = 10;
  record.Acceleration = 10;
  record.AccelerationFlag = 0;
  record.MouseTrails = 4;
  record.bMouseTrails = 0;
  record.TiltSpeed = 3;
  record.MediaOption = 0;
  record.Orientation = 0;
  record.XYSynchronous = 1;
  record.Sensitivity_X = 10;
  record.Sensitivity_Y = 10;
  record.Cpi_X = 0;
  record.Cpi_Y = 0;
  record.XYCpiFlag = 0;
  CopyArray(record.CpiLevel_X, kDefaultCpiLevels);
  CopyArray(record.CpiLevel_Y, kDefaultCpiLevels);
  // Selects the third level, 24, which the OSD text gives as 2160.
  record.CpiStep = 2;
  record.ColorFlag = 0;
  record.LightSwitch = 2;
  record.LightType = 2;
  record.ColorOptions = 18;
  record.ClCustom = 0x00FF0000;
  CopyArray(record.ClDPICustom, kDefaultLevelColors);
  std::fill(std::begin(record.DPIColorType), std::end(record.DPIColorType), 1);
  std::fill(std::begin(record.SpareWords), std::end(record.SpareWords), 0);
  record.DPIColor = 0;
  record.ColorType = 0;
  record.PollingRate = 3;
  record.OTGSpeed = 10;
  record.HeartBFlag = 1;
  record.HeartBSpeed = 20;
  std::fill(std::begin(record.dpiStepFlag), std::end(record.dpiStepFlag), 1);
  CopyArray(record.dpibyDpiIndicator, kDefaultDpiIndicators);
  record.DpiIndicationType = 1;
  MakeDefaultButtons(record);
}

std::string ProfileFilePath(const std::string& appFolder, int i) {
  return appFolder + "config\\Default" + std::to_string(i) + ".gmp";
}

bool LoadProfiles(ProfileData& block, plat::ProfileFiles& files, const std::string& appFolder,
                  const std::function<void(ProfileRecord&)>& refreshPointerFields) {
  const IniFile config(files, ConfigFilePath(appFolder));
  block.CurrentProfile = config.GetInt(ini::kSettingSection, ini::kCurrentProfileKey, kAbsent);
  block.MouseType = config.GetInt(ini::kSettingSection, ini::kMouseTypeKey, kAbsent);
  block.MouseColor = config.GetInt(ini::kSettingSection, ini::kMouseColorKey, kAbsent);
  for (int i = 0; i < kProfileCount; ++i) {
    const std::string path = ProfileFilePath(appFolder, i);
    if (ProfileFileExists(files, path)) {
      ReadProfileFile(block.Profiles[i], files, path);
    } else {
      MakeDefaultProfile(block.Profiles[i], i);
    }
  }
  // Looked up only after CurrentProfile and the records are filled. With CurrentProfile at -1 it
  // is null and the callback is skipped; the callback may also be empty, and calling an empty
  // std::function would throw.
  ProfileRecord* current = CurrentProfileRecord(block);
  if (current != nullptr && refreshPointerFields) refreshPointerFields(*current);
  return true;
}
