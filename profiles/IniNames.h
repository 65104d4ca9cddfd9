// Section and key names of config.ini and of the profile files. Other
// programs read and write the same names, so they never change.
#pragma once

namespace ini {

// Both kinds of file keep their values in this section.
constexpr const char kSettingSection[] = "Setting";

// config.ini, section "Setting".
constexpr const char kCurrentProfileKey[] = "CurrentProfile";
constexpr const char kMouseTypeKey[] = "MouseType";
constexpr const char kMouseColorKey[] = "MouseColor";
constexpr const char kDeviceKey[] = "Device";

// config.ini: the macro the OSD program announces.
constexpr const char kMacroOsdSection[] = "MacroOSD";
constexpr const char kNumberKey[] = "Number";
constexpr const char kMacroNameKey[] = "MacroName";

// config.ini: the text the OSD program shows next.
constexpr const char kOsdDataSection[] = "OSDData";
constexpr const char kMessageKey[] = "Message";

// config.ini: the OSD settings record.
constexpr const char kOsdSettingSection[] = "OSDSetting";
constexpr const char kOsdConfigKey[] = "config";

// Profile files: the button records, "MacroKeyInfo0" to "MacroKeyInfo15".
constexpr const char kMacroKeyInfoKey[] = "MacroKeyInfo";

}  // namespace ini
