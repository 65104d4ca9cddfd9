// The settings block (ProfileData, 42,796 bytes) as the tests expect it,
// built independently of the monitor's sources: the offsets below are
// written from the documented layout tables, and the expectation of a
// start-up load follows the documented steps of LoadProfiles, ReadProfileFile,
// MakeDefaultProfile and ReadPointerSettings.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

using Bytes = std::vector<unsigned char>;

namespace layout {

constexpr std::size_t kBlockSize = 42796;
constexpr std::size_t kCurrentProfile = 0;
constexpr std::size_t kProfiles = 4;
constexpr std::size_t kRecordSize = 8456;
constexpr int kProfileCount = 5;
constexpr std::size_t kMouseType = 42284;
constexpr std::size_t kMouseColor = 42288;
constexpr std::size_t kPendingUpload = 42292;  // 5 rows of 15 int32
constexpr std::size_t kPendingRowSize = 60;
constexpr std::size_t kPendingOther = 42592;  // 46 int32
constexpr std::size_t kReserved = 42776;      // 20 bytes

// ProfileRecord, offsets from the start of the record.
constexpr std::size_t kProFileName = 0;  // char[250]
constexpr std::size_t kProFileNameSize = 250;
constexpr std::size_t kGameFile = 250;  // char[502]
constexpr std::size_t kGameFileSize = 502;
constexpr std::size_t kDbleClickSpeed = 752;
constexpr std::size_t kScrollWheelSpeed = 756;
constexpr std::size_t kScrollWheelFlag = 760;
constexpr std::size_t kMouseSpeed = 764;
constexpr std::size_t kAcceleration = 768;
constexpr std::size_t kAccelerationFlag = 772;
constexpr std::size_t kMouseTrails = 776;
constexpr std::size_t kbMouseTrails = 780;
constexpr std::size_t kTiltSpeed = 784;
constexpr std::size_t kMediaOption = 788;
constexpr std::size_t kOrientation = 792;
constexpr std::size_t kXYSynchronous = 796;
constexpr std::size_t kSensitivity_X = 800;
constexpr std::size_t kSensitivity_Y = 804;
constexpr std::size_t kCpi_X = 808;
constexpr std::size_t kCpi_Y = 812;
constexpr std::size_t kXYCpiFlag = 816;
constexpr std::size_t kCpiLevel_X = 820;  // int32[8]
constexpr std::size_t kCpiLevel_Y = 852;  // int32[8]
constexpr std::size_t kCpiStep = 884;
constexpr std::size_t kColorFlag = 888;
constexpr std::size_t kLightSwitch = 892;
constexpr std::size_t kLightType = 896;
constexpr std::size_t kColorOptions = 900;
constexpr std::size_t kSpareWord = 904;
constexpr std::size_t kClCustom = 908;
constexpr std::size_t kClDPICustom = 912;   // int32[8]
constexpr std::size_t kDPIColorType = 944;  // int32[8]
constexpr std::size_t kSpareWords = 976;    // int32[8]
constexpr std::size_t kDPIColor = 1008;
constexpr std::size_t kColorType = 1012;
constexpr std::size_t kPollingRate = 1016;
constexpr std::size_t kColorChangeMode = 1020;
constexpr std::size_t kOTGSpeed = 1024;
constexpr std::size_t kHeartBFlag = 1028;
constexpr std::size_t kHeartBSpeed = 1032;
constexpr std::size_t kdpiStepFlag = 1036;        // int32[8]
constexpr std::size_t kdpibyDpiIndicator = 1068;  // uint8[10]
constexpr std::size_t kDpiIndicationType = 1078;  // uint8
constexpr std::size_t kRecordReservedByte = 1079;
constexpr std::size_t kLedDPIColor = 1080;   // int32[4]
constexpr std::size_t kMacroKeyInfo = 1096;  // 16 x 460
constexpr std::size_t kButtonRecordSize = 460;
constexpr int kButtonCount = 16;

// MacroKeyInfo, offsets from the start of the button record.
constexpr std::size_t kButtonIndex = 0;
constexpr std::size_t kFunctionType = 1;
constexpr std::size_t kFunctionParam1 = 4;
constexpr std::size_t kFunctionParam2 = 8;
constexpr std::size_t kMacroName = 12;  // char[20]
constexpr std::size_t kMacroNameSize = 20;
constexpr std::size_t kRepeatCount = 32;
constexpr std::size_t kActionCount = 36;  // uint16
constexpr std::size_t kActions = 38;      // 40 x {Code, Kind, DelayMs uint16}
constexpr int kMaxActions = 40;
constexpr std::size_t kProgramPath = 198;  // char[260]
constexpr std::size_t kProgramPathSize = 260;

constexpr std::size_t Record(int profile) {
  return kProfiles + kRecordSize * static_cast<std::size_t>(profile);
}
constexpr std::size_t Button(int profile, int button) {
  return Record(profile) + kMacroKeyInfo + kButtonRecordSize * static_cast<std::size_t>(button);
}

}  // namespace layout

// Little-endian access to a block (or any byte buffer).
void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value);
std::int32_t GetInt32(const Bytes& bytes, std::size_t offset);
void PutUint16(Bytes& bytes, std::size_t offset, std::uint16_t value);
std::uint16_t GetUint16(const Bytes& bytes, std::size_t offset);
// Writes the text and its NUL into a field of fieldSize bytes, cut to
// fieldSize - 1 characters.
void PutText(Bytes& bytes, std::size_t offset, std::size_t fieldSize, const std::string& text);

// One MacroKeyInfo record of 460 bytes.
class ButtonRecord {
 public:
  ButtonRecord(int buttonIndex, int functionType);

  ButtonRecord& Params(std::int32_t param1, std::int32_t param2);
  ButtonRecord& Name(const std::string& macroName);
  ButtonRecord& Repeat(std::int32_t repeatCount);
  ButtonRecord& Count(std::uint16_t actionCount);
  // Sets action i (and raises ActionCount to i + 1 when it is lower).
  ButtonRecord& Action(int i, std::uint8_t code, std::uint8_t kind, std::uint16_t delayMs);
  // FunctionType 5: the first 4 bytes of Actions.
  ButtonRecord& KeyCombination(std::uint8_t key, std::uint8_t modifiers);
  ButtonRecord& Program(const std::string& path);
  ButtonRecord& Byte(std::size_t offset, std::uint8_t value);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The structure encoding of GetPrivateProfileStructA: two upper-case hex
// digits per byte, then the checksum byte (sum of the bytes modulo 256).
std::string EncodeStructText(const Bytes& bytes);

// A profile file (config\Default<i>.gmp) and what the monitor must load from
// it. Keys are written in the order they are added, all in [Setting].
class ProfileFile {
 public:
  // A text key ("ProFileName", "GameFile").
  ProfileFile& Text(const std::string& key, const std::string& value);
  // A text key written as `written`, which the platform reads as `expected`
  // (for instance a quoted value).
  ProfileFile& TextAs(const std::string& key, const std::string& written,
                      const std::string& expected);
  // An integer key written in decimal; key names as in the file ("CpiLevel_X3").
  ProfileFile& Int(const std::string& key, std::int32_t value);
  // An integer key written as the given text, which the platform reads as
  // expected (for instance " 300 " or "0x10").
  ProfileFile& IntText(const std::string& key, const std::string& text, std::int32_t expected);
  // A valid button record.
  ProfileFile& Button(int button, const ButtonRecord& record);
  // A button value given as text: valid says whether the monitor takes it
  // (then decoded gives its bytes), otherwise the record stays as it was.
  ProfileFile& ButtonText(int button, const std::string& text, bool valid,
                          const Bytes& decoded = {});
  // A line written as it stands (a comment, a key of another case, ...)
  // that changes no expectation.
  ProfileFile& Line(const std::string& line);

  std::string FileText() const;
  // Profile `profile` of block as ReadProfileFile leaves it after
  // ResetProfileData: every integer key absent from the file is -1 (255 in
  // the one-byte fields), absent texts are empty, invalid or absent button
  // records stay 0, SpareWord, SpareWords and the reserved byte stay 0.
  void Fill(Bytes& block, int profile) const;

 private:
  struct Entry {
    std::string key;
    std::string text;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, std::int32_t>> ints_;
  std::vector<std::pair<std::string, std::string>> texts_;
  std::vector<std::pair<int, Bytes>> buttons_;
};

// MakeDefaultProfile(i) over a record left 0 by ResetProfileData.
void FillDefaultProfile(Bytes& block, int profile);

// The registry values that ReadPointerSettings reads (texts as stored, REG_SZ).
struct PointerRegistry {
  std::string doubleClickSpeed;  // Control Panel\Mouse "DoubleClickSpeed"
  std::string mouseSensitivity;  // "MouseSensitivity"
  std::string mouseTrails;       // "MouseTrails"
  std::string mouseSpeed;        // "MouseSpeed" (acceleration level)
  std::string threshold1;        // "MouseThreshold1"
  std::string threshold2;        // "MouseThreshold2"
  std::string wheelScrollLines;  // Control Panel\Desktop "WheelScrollLines"
};

// ReadPointerSettings on profile `profile` of block.
void ApplyPointerRead(Bytes& block, int profile, const PointerRegistry& registry);

// A block after ResetProfileData and the config.ini values of LoadProfiles;
// MouseColor and Reserved start 0 (the monitor's block starts zeroed).
Bytes StartBlock(std::int32_t currentProfile, std::int32_t mouseType, std::int32_t mouseColor);

// The name of the field that holds byte `offset` of the block, with the
// offset of the field ("Profiles[1].CpiLevel_X[3] @8476").
std::string FieldAt(std::size_t offset);

// Equal byte for byte; the failure names each differing field (at most 40)
// with the expected and the actual bytes.
::testing::AssertionResult BlocksEqual(const Bytes& expected, const Bytes& actual);

}  // namespace e2e
