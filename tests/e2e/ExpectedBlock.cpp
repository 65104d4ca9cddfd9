/*
 * Builds, byte by byte, the settings block that a test expects, and explains where an actual block
 * departs from it. StartBlock gives a zeroed block with its header values; ProfileFile::Fill or
 * FillDefaultProfile then writes one profile record, and ApplyPointerRead overlays the pointer
 * settings on it. That order matters, because both fillers clear the record first and
 * ApplyPointerRead may keep a value it finds there. ProfileFile collects the text of a profile
 * file and the values expected from reading it side by side, so one chain of calls yields both.
 * BlocksEqual walks two blocks and uses the field tables to report differences by field name.
 */
#include "ExpectedBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace e2e {

using namespace layout;

// Stores the value low byte first, whatever the host's byte order: 500 (0x1F4) becomes F4 01 00
// 00. The shifts work on the unsigned form so that negative values keep their two's complement
// bits; at() throws if the field runs past the end.
void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<unsigned char>(u >> (8 * i));
}

// Inverse of PutInt32. The bytes are gathered in an unsigned word because the top one may reach
// the sign bit; FF FF FF FF comes back as -1.
std::int32_t GetInt32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Low byte first, like PutInt32: 300 (0x12C) is stored as 2C 01.
void PutUint16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes.at(offset) = static_cast<unsigned char>(value & 0xFF);
  bytes.at(offset + 1) = static_cast<unsigned char>(value >> 8);
}

std::uint16_t GetUint16(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

// Writes a zero-terminated text into a fixed field. The field must be at least one byte long and
// lie within bytes, since the length is computed as fieldSize - 1 and the copy itself has no
// bounds check. Bytes after the terminator keep their old content, so an exact comparison needs a
// field that was zeroed beforehand.
void PutText(Bytes& bytes, std::size_t offset, std::size_t fieldSize, const std::string& text) {
  // One byte stays reserved for the terminator: a 20-byte field keeps at most 19 characters.
  const std::size_t length = std::min(text.size(), fieldSize - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  bytes.at(offset + length) = 0;
}

// ---------------------------------------------------------------- buttons

ButtonRecord::ButtonRecord(int buttonIndex, int functionType) : bytes_(kButtonRecordSize, 0) {
  bytes_[kButtonIndex] = static_cast<unsigned char>(buttonIndex);
  bytes_[kFunctionType] = static_cast<unsigned char>(functionType);
}

ButtonRecord& ButtonRecord::Params(std::int32_t param1, std::int32_t param2) {
  PutInt32(bytes_, kFunctionParam1, param1);
  PutInt32(bytes_, kFunctionParam2, param2);
  return *this;
}

ButtonRecord& ButtonRecord::Name(const std::string& macroName) {
  PutText(bytes_, kMacroName, kMacroNameSize, macroName);
  return *this;
}

ButtonRecord& ButtonRecord::Repeat(std::int32_t repeatCount) {
  PutInt32(bytes_, kRepeatCount, repeatCount);
  return *this;
}

ButtonRecord& ButtonRecord::Count(std::uint16_t actionCount) {
  PutUint16(bytes_, kActionCount, actionCount);
  return *this;
}

// Writes one four-byte action: code, kind, then the delay as a 16-bit value. The index counts from
// 0 and must not be negative.
ButtonRecord& ButtonRecord::Action(int i, std::uint8_t code, std::uint8_t kind,
                                   std::uint16_t delayMs) {
  const std::size_t at = kActions + 4 * static_cast<std::size_t>(i);
  bytes_.at(at) = code;
  bytes_.at(at + 1) = kind;
  PutUint16(bytes_, at + 2, delayMs);
  // The action count grows to cover the highest index written but never shrinks here. Action(2,
  // ...) on a fresh record makes it 3, with slots 0 and 1 left zero. To expect a smaller count,
  // call Count after the actions.
  if (GetUint16(bytes_, kActionCount) < i + 1) Count(static_cast<std::uint16_t>(i + 1));
  return *this;
}

// The key and its modifiers occupy the first two bytes of action 0, so this and Action(0, ...)
// overwrite each other. Unlike Action, it leaves the action count alone.
ButtonRecord& ButtonRecord::KeyCombination(std::uint8_t key, std::uint8_t modifiers) {
  bytes_[kActions] = key;
  bytes_[kActions + 1] = modifiers;
  return *this;
}

ButtonRecord& ButtonRecord::Program(const std::string& path) {
  PutText(bytes_, kProgramPath, kProgramPathSize, path);
  return *this;
}

// Sets a raw byte at an offset within the record, for values that the named setters cannot
// produce; at() rejects an offset past the end.
ButtonRecord& ButtonRecord::Byte(std::size_t offset, std::uint8_t value) {
  bytes_.at(offset) = value;
  return *this;
}

// Writes two upper-case hex digits per byte, followed by a checksum byte holding the low eight
// bits of the sum. The bytes 0A FF add up to 0x109 and give "0AFF09"; no bytes at all give "00".
std::string EncodeStructText(const Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  unsigned sum = 0;
  auto append = [&](unsigned char byte) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  };
  for (unsigned char byte : bytes) {
    append(byte);
    sum += byte;
  }
  append(static_cast<unsigned char>(sum & 0xFF));
  return text;
}

// ---------------------------------------------------------------- profile files

namespace {

// Maps a key to count consecutive elements of width bytes each, beginning at offset within a
// profile record. StoreInteger handles a width of 1 as a single byte and treats other widths as a
// 32-bit value.
struct IntegerKey {
  const char* name;
  std::size_t offset;
  int count;
  std::size_t width;
};

// Every integer key of a profile file with the field it fills.
constexpr IntegerKey kIntegerKeys[] = {
    {"DbleClickSpeed", kDbleClickSpeed, 1, 4},
    {"ScrollWheelSpeed", kScrollWheelSpeed, 1, 4},
    {"ScrollWheelFlag", kScrollWheelFlag, 1, 4},
    {"MouseSpeed", kMouseSpeed, 1, 4},
    {"Acceleration", kAcceleration, 1, 4},
    {"AccelerationFlag", kAccelerationFlag, 1, 4},
    {"MouseTrails", kMouseTrails, 1, 4},
    {"bMouseTrails", kbMouseTrails, 1, 4},
    {"TiltSpeed", kTiltSpeed, 1, 4},
    {"PollingRate", kPollingRate, 1, 4},
    {"MediaOption", kMediaOption, 1, 4},
    {"Orientation", kOrientation, 1, 4},
    {"XYSynchronous", kXYSynchronous, 1, 4},
    {"Sensitivity_X", kSensitivity_X, 1, 4},
    {"Sensitivity_Y", kSensitivity_Y, 1, 4},
    {"Cpi_X", kCpi_X, 1, 4},
    {"Cpi_Y", kCpi_Y, 1, 4},
    {"XYCpiFlag", kXYCpiFlag, 1, 4},
    {"LedDPIColor", kLedDPIColor, 4, 4},
    {"CpiLevel_X", kCpiLevel_X, 8, 4},
    {"CpiLevel_Y", kCpiLevel_Y, 8, 4},
    {"CpiStep", kCpiStep, 1, 4},
    {"ColorFlag", kColorFlag, 1, 4},
    {"LightSwitch", kLightSwitch, 1, 4},
    {"LightType", kLightType, 1, 4},
    {"ColorOptions", kColorOptions, 1, 4},
    {"ColorType", kColorType, 1, 4},
    {"ClCustom", kClCustom, 1, 4},
    {"DPIColor", kDPIColor, 1, 4},
    {"ColorChangeMode", kColorChangeMode, 1, 4},
    {"OTGSpeed", kOTGSpeed, 1, 4},
    {"HeartBFlag", kHeartBFlag, 1, 4},
    {"HeartBSpeed", kHeartBSpeed, 1, 4},
    {"ClDPICustom", kClDPICustom, 8, 4},
    {"DPIColorType", kDPIColorType, 8, 4},
    {"dpiStepFlag", kdpiStepFlag, 8, 4},
    {"dpibyDpiIndicator", kdpibyDpiIndicator, 10, 1},
    {"DpiIndicationType", kDpiIndicationType, 1, 1},
};

// Lower-cased, without the blanks around it: how the platform matches names.
std::string Lower(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  // A text of nothing but blanks has no first character to cut from, and substr would throw on
  // npos, so it becomes empty.
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    // Folds A to Z alone, independent of the locale; bytes above 0x7F pass through unchanged.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// Array keys carry their index from 0 as a suffix, such as CpiLevel_X0 to CpiLevel_X7; a key with
// a single element has none.
std::string KeyName(const IntegerKey& key, int index) {
  return key.count == 1 ? std::string(key.name) : key.name + std::to_string(index);
}

void StoreInteger(Bytes& block, std::size_t record, const IntegerKey& key, int index,
                  std::int32_t value) {
  const std::size_t at = record + key.offset + key.width * static_cast<std::size_t>(index);
  if (key.width == 1) {
    // Keeps the low byte, so the -1 that Fill uses for an absent key is stored as FF.
    block.at(at) = static_cast<unsigned char>(value & 0xFF);
  } else {
    PutInt32(block, at, value);
  }
}

// Returns a pointer into the list, valid until the list changes. Null means the key is absent,
// which callers can tell apart from a key with an empty or zero value.
template <typename T>
const T* FindByKey(const std::vector<std::pair<std::string, T>>& list, const std::string& key) {
  // The first of repeated keys wins; names match without regard to case.
  for (const auto& entry : list) {
    if (Lower(entry.first) == Lower(key)) return &entry.second;
  }
  return nullptr;
}

}  // namespace

ProfileFile& ProfileFile::Text(const std::string& key, const std::string& value) {
  return TextAs(key, value, value);
}

// Records the key twice: in entries_ as the file will spell it, and in texts_ as the block should
// hold it. The two differ when reading is expected to alter the text.
ProfileFile& ProfileFile::TextAs(const std::string& key, const std::string& written,
                                 const std::string& expected) {
  entries_.push_back({key, written});
  texts_.push_back({key, expected});
  return *this;
}

ProfileFile& ProfileFile::Int(const std::string& key, std::int32_t value) {
  return IntText(key, std::to_string(value), value);
}

// Lets the written number differ from the value expected in the block, for text that is not a
// plain decimal. Int passes the same number for both.
ProfileFile& ProfileFile::IntText(const std::string& key, const std::string& text,
                                  std::int32_t expected) {
  entries_.push_back({key, text});
  ints_.push_back({key, expected});
  return *this;
}

ProfileFile& ProfileFile::Button(int button, const ButtonRecord& record) {
  return ButtonText(button, EncodeStructText(record.bytes()), true, record.bytes());
}

// The text goes into the file in either case, but an expectation is recorded only when valid is
// true; without one, Fill leaves the button's record zeroed. The decoded bytes are later copied
// whole, so they must be exactly one button record long.
ProfileFile& ProfileFile::ButtonText(int button, const std::string& text, bool valid,
                                     const Bytes& decoded) {
  entries_.push_back({"MacroKeyInfo" + std::to_string(button), text});
  if (valid) buttons_.push_back({button, decoded});
  return *this;
}

// Adds text to the file without any expectation, so Fill ignores whatever the line says.
ProfileFile& ProfileFile::Line(const std::string& line) {
  entries_.push_back({line, std::string()});
  // The leading zero byte tells FileText to drop the marker and omit the "=" that ordinary entries
  // get.
  entries_.back().key.insert(0, 1, '\0');  // marks a line written as it stands
  return *this;
}

// Entries appear in the order they were added, repeats included, under a single [Setting] header.
// Lookups in Fill also take the first of repeated keys, so the order of calls decides which value
// is expected.
std::string ProfileFile::FileText() const {
  std::string text = "[Setting]\r\n";
  for (const Entry& entry : entries_) {
    if (!entry.key.empty() && entry.key[0] == '\0') {
      text += entry.key.substr(1) + "\r\n";
    } else {
      text += entry.key + "=" + entry.text + "\r\n";
    }
  }
  return text;
}

// Computes the record that should result from reading this file. It overwrites the whole record of
// the given profile and nothing outside it.
void ProfileFile::Fill(Bytes& block, int profile) const {
  const std::size_t record = Record(profile);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(record),
            block.begin() + static_cast<std::ptrdiff_t>(record + kRecordSize), 0);
  // Texts: at most 2,047 characters are read, then cut to the field.
  auto text = [&](const char* key) {
    const std::string* value = FindByKey(texts_, key);
    // An absent text key gives an empty field, unlike an absent integer key, which gives -1.
    return value == nullptr ? std::string() : value->substr(0, 2047);
  };
  PutText(block, record + kProFileName, kProFileNameSize, text("ProFileName"));
  PutText(block, record + kGameFile, kGameFileSize, text("GameFile"));
  for (const IntegerKey& key : kIntegerKeys) {
    for (int index = 0; index < key.count; ++index) {
      const std::int32_t* value = FindByKey(ints_, KeyName(key, index));
      // Array elements are looked up separately, so a file that sets only CpiLevel_X3 still
      // expects -1 in the other seven elements of that array.
      StoreInteger(block, record, key, index, value == nullptr ? -1 : *value);
    }
  }
  for (int b = 0; b < kButtonCount; ++b) {
    for (const auto& button : buttons_) {
      // Buttons are matched by number; one outside 0 to kButtonCount - 1 never matches and has no
      // effect on the block.
      if (button.first != b) continue;
      std::copy(button.second.begin(), button.second.end(),
                block.begin() + static_cast<std::ptrdiff_t>(layout::Button(profile, b)));
      // Stops at the first match, so the first valid record given for a button wins, as with
      // repeated keys.
      break;
    }
  }
}

// Writes the record expected for a profile with built-in values. Profile numbers count from 0 but
// names from 1, so profile 0 is called "Default1". Fields not set below, such as ColorChangeMode
// and LedDPIColor, stay zero, whereas Fill would put -1 in them for an absent key.
void FillDefaultProfile(Bytes& block, int profile) {
  const std::size_t r = Record(profile);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(r),
            block.begin() + static_cast<std::ptrdiff_t>(r + kRecordSize), 0);
  PutText(block, r + kProFileName, kProFileNameSize, "Default" + std::to_string(profile + 1));
  const std::pair<std::size_t, std::int32_t> singles[] = {
      {kDbleClickSpeed, 500},
      {kScrollWheelSpeed, 3},
      {kScrollWheelFlag, 0},
      {kMouseSpeed, 10},
      {kAcceleration, 10},
      {kAccelerationFlag, 0},
      {kMouseTrails, 4},
      {kbMouseTrails, 0},
      {kTiltSpeed, 3},
      {kMediaOption, 0},
      {kOrientation, 0},
      {kXYSynchronous, 1},
      {kSensitivity_X, 10},
      {kSensitivity_Y, 10},
      {kCpi_X, 0},
      {kCpi_Y, 0},
      {kXYCpiFlag, 0},
      {kCpiStep, 2},
      {kColorFlag, 0},
      {kLightSwitch, 2},
      {kLightType, 2},
      {kColorOptions, 18},
      {kClCustom, 0x00FF0000},
      {kDPIColor, 0},
      {kColorType, 0},
      {kPollingRate, 3},
      {kOTGSpeed, 10},
      {kHeartBFlag, 1},
      {kHeartBSpeed, 20},
  };
  for (const auto& single : singles) PutInt32(block, r + single.first, single.second);
  const std::int32_t levels[8] = {8, 16, 24, 32, 40, 64, 100, 320};
  const std::int32_t colours[8] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF,
                                   0x00FF00FF, 0x00FFFF00, 0x000061FF, 0x00FFFFFF};
  // The two level arrays get equal values per step, and the four-byte elements are addressed as 4
  // * i from the start of each array.
  for (int i = 0; i < 8; ++i) {
    PutInt32(block, r + kCpiLevel_X + 4 * i, levels[i]);
    PutInt32(block, r + kCpiLevel_Y + 4 * i, levels[i]);
    PutInt32(block, r + kClDPICustom + 4 * i, colours[i]);
    PutInt32(block, r + kDPIColorType + 4 * i, 1);
    PutInt32(block, r + kdpiStepFlag + 4 * i, 1);
  }
  // These elements are single bytes, so they are copied directly instead of going through
  // PutInt32.
  const unsigned char indicators[10] = {1, 2, 3, 4, 4, 5, 5, 6, 6, 0};
  std::copy(std::begin(indicators), std::end(indicators),
            block.begin() + static_cast<std::ptrdiff_t>(r + kdpibyDpiIndicator));
  block[r + kDpiIndicationType] = 1;
  // Indexed by button: the first six and the last two have a function, the ones between have 0.
  // The button's own index is still written for those, so their records are not entirely zero.
  const int functions[kButtonCount] = {1, 2, 3, 8, 7, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10};
  for (int b = 0; b < kButtonCount; ++b) {
    block[Button(profile, b) + kButtonIndex] = static_cast<unsigned char>(b);
    block[Button(profile, b) + kFunctionType] = static_cast<unsigned char>(functions[b]);
  }
}

// ---------------------------------------------------------------- pointer settings

namespace {

// Decimal text with an optional leading sign, read up to the first other
// character; empty or unreadable gives 0.
std::int32_t RegistryNumber(const std::string& text) {
  // No leading blanks are skipped: "12ab" gives 12, "-1" gives -1, and " 5" gives 0 because it
  // stops at the blank.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // The 64-bit sum has room for magnitudes beyond the 32-bit range before the final narrowing, so
  // "-2147483648" is read exactly and "4294967295" becomes -1. The digits must fit in 64 bits.
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// One step of the acceleration scale, expressed as the three numbers that the registry holds for
// it.
struct AccelerationRow {
  int speed, threshold1, threshold2;
};

// Index 0 is no acceleration. Indexes 1 to 10 have speed 1 with threshold1 falling from 13 to 4;
// 11 to 19 have speed 2 with threshold1 fixed at 4 and threshold2 falling from 13 to 5. A higher
// index therefore means lower thresholds.
AccelerationRow AccelerationRowOf(int index) {
  if (index == 0) return {0, 0, 0};
  if (index <= 10) return {1, 14 - index, 0};
  return {2, 4, 24 - index};
}

}  // namespace

// Overlays the values read from the registry on a record that is already filled. It must run after
// Fill or FillDefaultProfile, both because they would erase its results and because the
// acceleration may keep its earlier value.
void ApplyPointerRead(Bytes& block, int profile, const PointerRegistry& registry) {
  const std::size_t r = Record(profile);
  PutInt32(block, r + kDbleClickSpeed, RegistryNumber(registry.doubleClickSpeed));
  PutInt32(block, r + kMouseSpeed, RegistryNumber(registry.mouseSensitivity));
  const std::int32_t trails = RegistryNumber(registry.mouseTrails);
  // Lengths 2 to 7 count as trails switched on. Anything else, including 0, 1 and unreadable text,
  // expects the flag off and the length at 4.
  if (trails >= 2 && trails <= 7) {
    PutInt32(block, r + kMouseTrails, trails);
    PutInt32(block, r + kbMouseTrails, 1);
  } else {
    PutInt32(block, r + kMouseTrails, 4);
    PutInt32(block, r + kbMouseTrails, 0);
  }
  const std::int32_t s = RegistryNumber(registry.mouseSpeed);
  const std::int32_t t1 = RegistryNumber(registry.threshold1);
  const std::int32_t t2 = RegistryNumber(registry.threshold2);
  // The loop does not stop at a match, so the highest matching index remains. Speed 1 with
  // thresholds 6 and 0 matches indexes 1 to 8 and yields 8. Speed 1 with thresholds 6 and 10
  // matches no row, because those rows have threshold2 at 0, and the stored acceleration is kept.
  for (int index = 0; index < 20; ++index) {
    const AccelerationRow row = AccelerationRowOf(index);
    if (row.speed == s && row.threshold1 >= t1 && row.threshold2 >= t2) {
      PutInt32(block, r + kAcceleration, index);
    }
  }
  // Reads the index back from the block, so the flag also follows a value that was kept. The
  // default of 10 with no matching row gives flag 1.
  PutInt32(block, r + kAccelerationFlag, GetInt32(block, r + kAcceleration) >= 4 ? 1 : 0);
  const std::int32_t wheel = RegistryNumber(registry.wheelScrollLines);
  // -1 is the system's setting for scrolling a page at a time; it is expressed by the flag, with
  // the line count at 0. A setting of 0 lines is an ordinary number and leaves the flag at 0.
  if (wheel == -1) {
    PutInt32(block, r + kScrollWheelSpeed, 0);
    PutInt32(block, r + kScrollWheelFlag, 1);
  } else {
    PutInt32(block, r + kScrollWheelSpeed, wheel);
    PutInt32(block, r + kScrollWheelFlag, 0);
  }
}

// The profile records and the pending areas start as zero; profiles that a test does not fill are
// compared as zeros.
Bytes StartBlock(std::int32_t currentProfile, std::int32_t mouseType, std::int32_t mouseColor) {
  Bytes block(kBlockSize, 0);
  PutInt32(block, kCurrentProfile, currentProfile);
  PutInt32(block, kMouseType, mouseType);
  PutInt32(block, kMouseColor, mouseColor);
  return block;
}

// ---------------------------------------------------------------- comparison

namespace {

// Describes a byte range for reports. An array has an element size smaller than its total size,
// which makes Named report the one element that differs.
struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::size_t element;  // size of one element of an array, else == size
};

// Spare and reserved ranges are listed as well, so that a stray write there is reported under a
// name instead of "?".
constexpr Field kRecordFields[] = {
    {"ProFileName", kProFileName, 250, 250},
    {"GameFile", kGameFile, 502, 502},
    {"DbleClickSpeed", kDbleClickSpeed, 4, 4},
    {"ScrollWheelSpeed", kScrollWheelSpeed, 4, 4},
    {"ScrollWheelFlag", kScrollWheelFlag, 4, 4},
    {"MouseSpeed", kMouseSpeed, 4, 4},
    {"Acceleration", kAcceleration, 4, 4},
    {"AccelerationFlag", kAccelerationFlag, 4, 4},
    {"MouseTrails", kMouseTrails, 4, 4},
    {"bMouseTrails", kbMouseTrails, 4, 4},
    {"TiltSpeed", kTiltSpeed, 4, 4},
    {"MediaOption", kMediaOption, 4, 4},
    {"Orientation", kOrientation, 4, 4},
    {"XYSynchronous", kXYSynchronous, 4, 4},
    {"Sensitivity_X", kSensitivity_X, 4, 4},
    {"Sensitivity_Y", kSensitivity_Y, 4, 4},
    {"Cpi_X", kCpi_X, 4, 4},
    {"Cpi_Y", kCpi_Y, 4, 4},
    {"XYCpiFlag", kXYCpiFlag, 4, 4},
    {"CpiLevel_X", kCpiLevel_X, 32, 4},
    {"CpiLevel_Y", kCpiLevel_Y, 32, 4},
    {"CpiStep", kCpiStep, 4, 4},
    {"ColorFlag", kColorFlag, 4, 4},
    {"LightSwitch", kLightSwitch, 4, 4},
    {"LightType", kLightType, 4, 4},
    {"ColorOptions", kColorOptions, 4, 4},
    {"SpareWord", kSpareWord, 4, 4},
    {"ClCustom", kClCustom, 4, 4},
    {"ClDPICustom", kClDPICustom, 32, 4},
    {"DPIColorType", kDPIColorType, 32, 4},
    {"SpareWords", kSpareWords, 32, 4},
    {"DPIColor", kDPIColor, 4, 4},
    {"ColorType", kColorType, 4, 4},
    {"PollingRate", kPollingRate, 4, 4},
    {"ColorChangeMode", kColorChangeMode, 4, 4},
    {"OTGSpeed", kOTGSpeed, 4, 4},
    {"HeartBFlag", kHeartBFlag, 4, 4},
    {"HeartBSpeed", kHeartBSpeed, 4, 4},
    {"dpiStepFlag", kdpiStepFlag, 32, 4},
    {"dpibyDpiIndicator", kdpibyDpiIndicator, 10, 1},
    {"DpiIndicationType", kDpiIndicationType, 1, 1},
    {"reserved", kRecordReservedByte, 1, 1},
    {"LedDPIColor", kLedDPIColor, 16, 4},
};

// Offsets are relative to the button record. Actions are reported in units of four bytes, one
// whole action each, which gives 40 elements.
constexpr Field kButtonFields[] = {
    {"ButtonIndex", kButtonIndex, 1, 1},
    {"FunctionType", kFunctionType, 1, 1},
    {"reserved", 2, 2, 2},
    {"FunctionParam1", kFunctionParam1, 4, 4},
    {"FunctionParam2", kFunctionParam2, 4, 4},
    {"MacroName", kMacroName, 20, 20},
    {"RepeatCount", kRepeatCount, 4, 4},
    {"ActionCount", kActionCount, 2, 2},
    {"Actions", kActions, 160, 4},
    {"ProgramPath", kProgramPath, 260, 260},
    {"reserved", 458, 2, 2},
};

// Finds the field that contains offset, which is relative to the structure, while base is that
// structure's place in the block and makes *start absolute. Byte 9 of CpiLevel_X falls in element
// 2: the name is "CpiLevel_X[2]", the start is 8 bytes into the array and the size is 4.
template <std::size_t N>
std::string Named(const Field (&fields)[N], std::size_t offset, std::size_t base,
                  std::size_t* start, std::size_t* size) {
  for (const Field& field : fields) {
    if (offset < field.offset || offset >= field.offset + field.size) continue;
    std::string name = field.name;
    std::size_t begin = field.offset;
    std::size_t length = field.size;
    if (field.element != field.size) {
      const std::size_t index = (offset - field.offset) / field.element;
      name += "[" + std::to_string(index) + "]";
      begin = field.offset + index * field.element;
      length = field.element;
    }
    *start = base + begin;
    *size = length;
    return name;
  }
  *start = base + offset;
  *size = 1;
  // A byte outside the listed fields counts as a field of size 1, so BlocksEqual still moves
  // forward.
  return "?";
}

// The field of byte `offset`: its name, first byte and size.
std::string Locate(std::size_t offset, std::size_t* start, std::size_t* size) {
  // The tests run in order of rising offset, and each bound is the start of the next region, so a
  // branch may assume that the earlier regions are ruled out.
  if (offset < kProfiles) {
    *start = 0;
    *size = 4;
    return "CurrentProfile";
  }
  if (offset < kMouseType) {
    const std::size_t profile = (offset - kProfiles) / kRecordSize;
    const std::size_t record = kProfiles + profile * kRecordSize;
    const std::size_t inRecord = offset - record;
    const std::string prefix = "Profiles[" + std::to_string(profile) + "].";
    if (inRecord < kMacroKeyInfo) {
      return prefix + Named(kRecordFields, inRecord, record, start, size);
    }
    // The button records follow the other fields of a profile record, so the rest of the offset
    // divides into a button number and a position within that button.
    const std::size_t button = (inRecord - kMacroKeyInfo) / kButtonRecordSize;
    const std::size_t base = record + kMacroKeyInfo + button * kButtonRecordSize;
    return prefix + "MacroKeyInfo[" + std::to_string(button) + "]." +
           Named(kButtonFields, offset - base, base, start, size);
  }
  if (offset < kMouseColor) {
    *start = kMouseType;
    *size = 4;
    return "MouseType";
  }
  if (offset < kPendingUpload) {
    *start = kMouseColor;
    *size = 4;
    return "MouseColor";
  }
  if (offset < kPendingOther) {
    const std::size_t index = (offset - kPendingUpload) / 4;
    *start = kPendingUpload + 4 * index;
    *size = 4;
    // The flat array is shown as rows of 15: element 17 is printed as [1][2].
    return "PendingUpload[" + std::to_string(index / 15) + "][" + std::to_string(index % 15) + "]";
  }
  if (offset < kReserved) {
    const std::size_t index = (offset - kPendingOther) / 4;
    *start = kPendingOther + 4 * index;
    *size = 4;
    return "PendingOther[" + std::to_string(index) + "]";
  }
  *start = kReserved;
  *size = kBlockSize - kReserved;
  // The whole tail is one field, so any number of differences in it produce a single report line.
  return "Reserved";
}

std::string Hex(const Bytes& bytes, std::size_t start, std::size_t size) {
  std::string text;
  // Long fields are cut to 24 bytes to keep a report legible; the trailing dots show that more
  // follows.
  const std::size_t shown = std::min<std::size_t>(size, 24);
  for (std::size_t i = 0; i < shown && start + i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", bytes[start + i]);
    if (!text.empty()) text += ' ';
    text += hex;
  }
  if (shown < size) text += " ...";
  return text;
}

// Adds a readable form after the hex bytes: four-byte fields as a signed decimal, fields of 20
// bytes or more as text, other sizes nothing. Text ends at the first zero byte or after 40
// characters, and unprintable bytes appear as dots.
std::string Readable(const Bytes& bytes, std::size_t start, std::size_t size) {
  if (size == 4) return " (" + std::to_string(GetInt32(bytes, start)) + ")";
  if (size >= 20) {
    std::string text;
    for (std::size_t i = start; i < start + size && bytes[i] != 0 && text.size() < 40; ++i) {
      text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '.';
    }
    return " \"" + text + "\"";
  }
  return "";
}

}  // namespace

std::string FieldAt(std::size_t offset) {
  std::size_t start = 0, size = 0;
  const std::string name = Locate(offset, &start, &size);
  return name + " @" + std::to_string(start);
}

::testing::AssertionResult BlocksEqual(const Bytes& expected, const Bytes& actual) {
  // Unequal sizes are reported at once, because the loop below indexes both blocks with the same
  // offset. Equal blocks are expected to have the full layout size, since Locate names fields by
  // fixed offsets.
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "expected " << expected.size() << " bytes, got " << actual.size();
  }
  std::ostringstream differences;
  int fields = 0;
  std::size_t differing = 0;
  for (std::size_t offset = 0; offset < expected.size();) {
    if (expected[offset] == actual[offset]) {
      ++offset;
      continue;
    }
    std::size_t start = 0, size = 0;
    const std::string name = Locate(offset, &start, &size);
    // Counts the differing bytes of the entire field here, because the scan then skips past it.
    for (std::size_t i = start; i < start + size; ++i) differing += expected[i] != actual[i];
    // Only the first 40 fields are described, but the counter and the byte total go on, so the
    // summary covers the rest too.
    if (fields++ < 40) {
      differences << "\n  " << name << " @" << start << ": expected " << Hex(expected, start, size)
                  << Readable(expected, start, size) << ", got " << Hex(actual, start, size)
                  << Readable(actual, start, size);
    }
    // Continuing at the end of the field reports it once. If bytes 1 and 3 of a four-byte field
    // differ, that is one line and two differing bytes.
    offset = start + size;
  }
  if (fields == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " bytes differ in " << fields << " fields:" << differences.str();
}

}  // namespace e2e
