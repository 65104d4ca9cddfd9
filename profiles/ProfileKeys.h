// The keys of a profile file and the fields of ProfileRecord they fill, in
// the order they are read. Everything that reads or writes a profile file
// by key goes through this one table.
#pragma once

#include <cstddef>
#include <string>

#include "profiles/ProfileData.h"

// A text key and the field it fills (at most size - 1 characters).
struct ProfileTextKey {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// An integer key. A key with a count above 1 is an array read as key0,
// key1, ... into consecutive fields of `width` bytes; a one-byte field keeps
// the low 8 bits of the value.
struct ProfileIntegerKey {
  const char* name;
  std::size_t offset;
  int count;
  std::size_t width;
};

constexpr ProfileTextKey kProfileTextKeys[] = {
    {"ProFileName", offsetof(ProfileRecord, ProFileName), sizeof(ProfileRecord::ProFileName)},
    {"GameFile", offsetof(ProfileRecord, GameFile), sizeof(ProfileRecord::GameFile)},
};

// Each key bears the name of the field it fills.
#define PROFILE_INT(field, count) \
  { #field, offsetof(ProfileRecord, field), count, 4 }
#define PROFILE_BYTE(field, count) \
  { #field, offsetof(ProfileRecord, field), count, 1 }

constexpr ProfileIntegerKey kProfileIntegerKeys[] = {
    PROFILE_INT(DbleClickSpeed, 1),
    PROFILE_INT(ScrollWheelSpeed, 1),
    PROFILE_INT(ScrollWheelFlag, 1),
    PROFILE_INT(MouseSpeed, 1),
    PROFILE_INT(Acceleration, 1),
    PROFILE_INT(AccelerationFlag, 1),
    PROFILE_INT(MouseTrails, 1),
    PROFILE_INT(bMouseTrails, 1),
    PROFILE_INT(TiltSpeed, 1),
    PROFILE_INT(PollingRate, 1),
    PROFILE_INT(MediaOption, 1),
    PROFILE_INT(Orientation, 1),
    PROFILE_INT(XYSynchronous, 1),
    PROFILE_INT(Sensitivity_X, 1),
    PROFILE_INT(Sensitivity_Y, 1),
    PROFILE_INT(Cpi_X, 1),
    PROFILE_INT(Cpi_Y, 1),
    PROFILE_INT(XYCpiFlag, 1),
    PROFILE_INT(LedDPIColor, 4),
    PROFILE_INT(CpiLevel_X, 8),
    PROFILE_INT(CpiLevel_Y, 8),
    PROFILE_INT(CpiStep, 1),
    PROFILE_INT(ColorFlag, 1),
    PROFILE_INT(LightSwitch, 1),
    PROFILE_INT(LightType, 1),
    PROFILE_INT(ColorOptions, 1),
    PROFILE_INT(ColorType, 1),
    PROFILE_INT(ClCustom, 1),
    PROFILE_INT(DPIColor, 1),
    PROFILE_INT(ColorChangeMode, 1),
    PROFILE_INT(OTGSpeed, 1),
    PROFILE_INT(HeartBFlag, 1),
    PROFILE_INT(HeartBSpeed, 1),
    PROFILE_INT(ClDPICustom, 8),
    PROFILE_INT(DPIColorType, 8),
    PROFILE_INT(dpiStepFlag, 8),
    PROFILE_BYTE(dpibyDpiIndicator, 10),
    PROFILE_BYTE(DpiIndicationType, 1),
};

#undef PROFILE_INT
#undef PROFILE_BYTE

// "CpiStep" for a single key; "CpiLevel_X3" for entry 3 of an array.
std::string ProfileKeyName(const ProfileIntegerKey& key, int index);

// "MacroKeyInfo0" to "MacroKeyInfo15".
std::string ButtonRecordKeyName(int button);
