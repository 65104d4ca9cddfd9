/*
 * Writes the device state and the OSD texts to config.ini and loads the OSD settings record from
 * it. No state is kept between calls: each function builds an IniFile for the path it is given or
 * derives. Free text passes through AsSingleLineValue before it is written.
 */
#include "profiles/Config.h"

#include <cstring>

#include "profiles/IniFile.h"
#include "profiles/IniNames.h"

namespace {

// Buttons 13 and 14 are announced as 3 and 4.
int OsdButtonNumber(int button) {
  if (button == 13) return 3;
  if (button == 14) return 4;
  return button;
}

}  // namespace

std::string ConfigFilePath(const std::string& appFolder) { return appFolder + "config.ini"; }

void SaveDeviceState(plat::ProfileFiles& files, const std::string& configPath, int present) {
  IniFile(files, configPath).WriteInt(ini::kSettingSection, ini::kDeviceKey, present);
}

bool SaveMacroOsdInfo(plat::ProfileFiles& files, const std::string& configPath,
                      const ProfileData& block, int button) {
  // The lookup uses the original button number; only the written number is mapped. Button 13 takes
  // its name from record 13 but is announced as 3.
  const MacroKeyInfo* record = CurrentButtonRecord(block, button);
  // Both tests precede the first write, so a refused button leaves the previous announcement in
  // the file.
  if (record == nullptr || record->FunctionType != kFunctionMacro) return false;
  const IniFile config(files, configPath);
  config.WriteInt(ini::kMacroOsdSection, ini::kNumberKey, OsdButtonNumber(button));
  // The field need not hold a terminator: never read past its 20 bytes.
  const std::string name(record->MacroName, strnlen(record->MacroName, sizeof record->MacroName));
  config.WriteString(ini::kMacroOsdSection, ini::kMacroNameKey, AsSingleLineValue(name).c_str());
  return true;
}

void SaveOsdMessage(plat::ProfileFiles& files, const std::string& configPath,
                    const std::string& text) {
  IniFile(files, configPath)
      .WriteString(ini::kOsdDataSection, ini::kMessageKey, AsSingleLineValue(text).c_str());
}

// Takes the program folder and derives the path itself, whereas the save functions take the
// finished path.
void LoadOsdSettings(plat::ProfileFiles& files, const std::string& appFolder, OsdSettings& record) {
  IniFile(files, ConfigFilePath(appFolder))
      .GetStruct(ini::kOsdSettingSection, ini::kOsdConfigKey, &record, sizeof record);
}
