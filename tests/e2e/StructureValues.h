// Records that the tests write into config.ini and the profile files, in the
// structure encoding the monitor reads: two upper-case hexadecimal digits per
// byte, then the sum of all bytes modulo 256 as two more digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

std::string StructureValue(const std::vector<unsigned char>& record);

// The fields of the OSD settings record ([OSDSetting] config, 348 bytes) that
// the monitor reads; only 1 switches a notice on.
struct OsdSettings {
  std::int32_t showProfile = 0;
  std::int32_t showMacro = 0;
  std::int32_t showCpi = 0;
  std::int32_t valueHigh = 0;
  std::int32_t valueLow = 0;
};

std::string OsdSettingsValue(const OsdSettings& settings);

// One button record (MacroKeyInfo<button>, 460 bytes): its button number,
// function and macro name, everything else 0.
std::string ButtonRecordValue(int button, int functionType, const std::string& macroName);

}  // namespace e2e
