// config.ini beside the program: the "Device" entry, the macro and the text
// the OSD program announces, and the OSD settings record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ProfileFiles.h"
#include "profiles/ProfileData.h"

#pragma pack(push, 1)

// Value "config" of section "OSDSetting". Only the value 1 switches an OSD
// on. The bytes without a name belong to the customizer and the OSD program.
struct OsdSettings {
  std::uint8_t Unused0[8];
  std::int32_t ShowProfileOsd;
  std::int32_t ShowMacroOsd;
  std::uint8_t Unused1[8];
  std::int32_t ShowCpiOsd;
  std::uint8_t Unused2[4];
  std::int32_t OsdValueHigh;  // low 16 bits: high half of the OSD message parameter
  std::int32_t OsdValueLow;   // low 16 bits: low half of it
  std::uint8_t Unused3[308];
};

#pragma pack(pop)

static_assert(sizeof(OsdSettings) == 348);
static_assert(offsetof(OsdSettings, Unused0) == 0);
static_assert(offsetof(OsdSettings, ShowProfileOsd) == 8);
static_assert(offsetof(OsdSettings, ShowMacroOsd) == 12);
static_assert(offsetof(OsdSettings, Unused1) == 16);
static_assert(offsetof(OsdSettings, ShowCpiOsd) == 24);
static_assert(offsetof(OsdSettings, Unused2) == 28);
static_assert(offsetof(OsdSettings, OsdValueHigh) == 32);
static_assert(offsetof(OsdSettings, OsdValueLow) == 36);
static_assert(offsetof(OsdSettings, Unused3) == 40);

// appFolder (with its trailing backslash) + "config.ini".
std::string ConfigFilePath(const std::string& appFolder);

// "Device" of section "Setting": 1 while the mouse is connected, 0 while not.
void SaveDeviceState(plat::ProfileFiles& files, const std::string& configPath, int present);

// For a macro button (FunctionType 16) of the current profile, writes its
// number (13 gives 3, 14 gives 4) and its MacroName to section "MacroOSD" and
// returns true. Otherwise, and for a profile or button out of range, writes
// nothing and returns false.
bool SaveMacroOsdInfo(plat::ProfileFiles& files, const std::string& configPath,
                      const ProfileData& block, int button);

// The text the OSD program shows next: "Message" of section "OSDData", kept to
// one line.
void SaveOsdMessage(plat::ProfileFiles& files, const std::string& configPath,
                    const std::string& text);

// Replaces the record with a valid "config" value of section "OSDSetting";
// an absent or invalid value leaves it as it was.
void LoadOsdSettings(plat::ProfileFiles& files, const std::string& appFolder, OsdSettings& record);
