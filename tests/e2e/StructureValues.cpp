/*
 * Builds fixed-size binary records and encodes them as hex text with a checksum, the form
 * WritePrivateProfileStruct stores in an INI file. Both record builders start from zeros, fill in
 * the known fields and pass the result to StructureValue, so bytes they do not set read as 00.
 */
#include "StructureValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ExpectedBlock.h"

namespace e2e {
namespace {

constexpr std::size_t kOsdSettingsSize = 348;
constexpr std::size_t kShowProfileOffset = 8;
constexpr std::size_t kShowMacroOffset = 12;
constexpr std::size_t kShowCpiOffset = 24;
constexpr std::size_t kValueHighOffset = 32;
constexpr std::size_t kValueLowOffset = 36;

using layout::kButtonRecordSize;
using layout::kMacroNameSize;
constexpr std::size_t kButtonIndexOffset = 0;
constexpr std::size_t kFunctionTypeOffset = 1;
constexpr std::size_t kMacroNameOffset = 12;

}  // namespace

// The last two digits are the byte sum modulo 256: bytes 01 and FF add up to 256, giving "01FF00".
// An empty record gives "00".
std::string StructureValue(const std::vector<unsigned char>& record) {
  std::string text;
  unsigned sum = 0;
  char hex[3];
  for (unsigned char byte : record) {
    std::snprintf(hex, sizeof hex, "%02X", byte);
    text += hex;
    sum += byte;
  }
  std::snprintf(hex, sizeof hex, "%02X", sum % 256);
  return text + hex;
}

std::string OsdSettingsValue(const OsdSettings& settings) {
  std::vector<unsigned char> record(kOsdSettingsSize, 0);
  PutInt32(record, kShowProfileOffset, settings.showProfile);
  PutInt32(record, kShowMacroOffset, settings.showMacro);
  PutInt32(record, kShowCpiOffset, settings.showCpi);
  PutInt32(record, kValueHighOffset, settings.valueHigh);
  PutInt32(record, kValueLowOffset, settings.valueLow);
  return StructureValue(record);
}

std::string ButtonRecordValue(int button, int functionType, const std::string& macroName) {
  std::vector<unsigned char> record(kButtonRecordSize, 0);
  record[kButtonIndexOffset] = static_cast<unsigned char>(button);
  record[kFunctionTypeOffset] = static_cast<unsigned char>(functionType);
  std::memcpy(&record[kMacroNameOffset], macroName.data(),
              std::min(macroName.size(), kMacroNameSize - 1));
  return StructureValue(record);
}

}  // namespace e2e
