// The 42,796-byte settings block shared with the customizer through a named
// section. Every offset and width is fixed: the customizer reads the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One step of a macro. It takes exactly 4 bytes, so MacroKeyInfo can hold its steps inline as one
// fixed block of 160 bytes.
struct MacroAction {
  std::uint8_t Code;      // HID keyboard usage, or 240-244 for a mouse button
  std::uint8_t Kind;      // 1 press, 2 release
  std::uint16_t DelayMs;  // wait after the action; 0 counts as 1
};

// 40 actions of 4 bytes fill offsets 38 to 198 of MacroKeyInfo, where ProgramPath begins. Another
// number here moves ProgramPath and stops the build at the size checks below.
constexpr int kMaxMacroActions = 40;

// What one button does. FunctionType decides which of the later fields this program reads.
// ReadProfileFile takes the whole record from a single key as raw bytes, so this layout is also
// the stored form in the profile files, and a changed layout no longer matches files already
// saved.
struct MacroKeyInfo {
  // Counts from 0; in a default profile it equals the record's own place in the array.
  std::uint8_t ButtonIndex;
  std::uint8_t FunctionType;
  std::uint8_t Reserved0[2];
  std::int32_t FunctionParam1;
  std::int32_t FunctionParam2;
  char MacroName[20];
  std::int32_t RepeatCount;
  // The number of entries used in Actions, which has room for 40, although the field itself can
  // hold up to 65,535.
  std::uint16_t ActionCount;
  // When FunctionType is 5 the first 4 bytes are the KeyCombination instead.
  MacroAction Actions[kMaxMacroActions];
  char ProgramPath[260];
  std::uint8_t Reserved1[2];
};

constexpr int kButtonsPerProfile = 16;

// The FunctionType values whose record fields this program reads itself.
constexpr std::uint8_t kFunctionKeyCombination = 5;  // KeyCombination in Actions
constexpr std::uint8_t kFunctionMacro = 16;          // RepeatCount, ActionCount, Actions
constexpr std::uint8_t kFunctionOpenProgram = 17;    // ProgramPath

// All settings of one profile: 1,096 bytes of names and values, then 16 button records of 460
// bytes (7,360), 8,456 in all. The table in ProfileKeys.h finds the fields by offset and takes the
// key text from the field name, so renaming a field there and here also changes the key looked up
// in profile files.
struct ProfileRecord {
  // Room for 249 characters and the terminator; CopyText cuts a longer name.
  char ProFileName[250];
  char GameFile[502];
  std::int32_t DbleClickSpeed;
  std::int32_t ScrollWheelSpeed;
  std::int32_t ScrollWheelFlag;
  std::int32_t MouseSpeed;
  std::int32_t Acceleration;
  std::int32_t AccelerationFlag;
  std::int32_t MouseTrails;
  std::int32_t bMouseTrails;
  std::int32_t TiltSpeed;
  std::int32_t MediaOption;
  std::int32_t Orientation;
  std::int32_t XYSynchronous;
  std::int32_t Sensitivity_X;
  std::int32_t Sensitivity_Y;
  std::int32_t Cpi_X;
  std::int32_t Cpi_Y;
  std::int32_t XYCpiFlag;
  // WriteCpiNotice multiplies an X level by 90 for display, so 8 is shown as 720 and 320 as 28800.
  std::int32_t CpiLevel_X[8];
  std::int32_t CpiLevel_Y[8];
  // Index 0 to 7 into the level arrays. It is -1 after reading a file without the key, and
  // WriteCpiNotice then writes no text.
  std::int32_t CpiStep;
  std::int32_t ColorFlag;
  std::int32_t LightSwitch;
  std::int32_t LightType;
  std::int32_t ColorOptions;
  // No key fills this word and the defaults skip it, so a load leaves what the block held before:
  // zero after ResetProfileData.
  std::int32_t SpareWord;
  std::int32_t ClCustom;
  std::int32_t ClDPICustom[8];
  std::int32_t DPIColorType[8];
  // No key fills these either, but MakeDefaultProfile sets them to zero.
  std::int32_t SpareWords[8];
  std::int32_t DPIColor;
  std::int32_t ColorType;
  std::int32_t PollingRate;
  std::int32_t ColorChangeMode;
  std::int32_t OTGSpeed;
  std::int32_t HeartBFlag;
  std::int32_t HeartBSpeed;
  std::int32_t dpiStepFlag[8];
  // One byte for each entry, unlike the other arrays of numbers. An absent key therefore leaves
  // 255, the low 8 bits of -1.
  std::uint8_t dpibyDpiIndicator[10];
  std::uint8_t DpiIndicationType;
  // Fills offset 1079 so that LedDPIColor starts at 1080, a multiple of 4.
  std::uint8_t Reserved0;
  std::int32_t LedDPIColor[4];
  ::MacroKeyInfo MacroKeyInfo[kButtonsPerProfile];
};

constexpr int kProfileCount = 5;
constexpr int kOnBoardProfiles = 4;
constexpr int kPendingRowLength = 15;

// The whole shared block. CurrentProfile selects the entry of Profiles that CurrentProfileRecord
// returns; the five records end at 4 + 5 * 8,456 = 42,284, where MouseType begins.
struct ProfileData {
  std::int32_t CurrentProfile;  // 0-4; -1 none
  ProfileRecord Profiles[kProfileCount];
  std::int32_t MouseType;
  std::int32_t MouseColor;
  // Five rows of 15 flags laid end to end, 75 values or 300 bytes, ending at 42,592 where
  // PendingOther starts.
  std::int32_t PendingUpload[kProfileCount * kPendingRowLength];
  std::int32_t PendingOther[46];
  std::uint8_t Reserved[20];
};

#pragma pack(pop)

// These checks stop the build when an edit moves a field, before a program with another layout can
// share the block.
static_assert(sizeof(MacroAction) == 4);
static_assert(offsetof(MacroAction, Code) == 0);
static_assert(offsetof(MacroAction, Kind) == 1);
static_assert(offsetof(MacroAction, DelayMs) == 2);

// 38 bytes before Actions, 160 of actions, 260 of path and 2 reserved give 460.
static_assert(sizeof(MacroKeyInfo) == 460);
static_assert(offsetof(MacroKeyInfo, ButtonIndex) == 0);
static_assert(offsetof(MacroKeyInfo, FunctionType) == 1);
static_assert(offsetof(MacroKeyInfo, Reserved0) == 2);
static_assert(offsetof(MacroKeyInfo, FunctionParam1) == 4);
static_assert(offsetof(MacroKeyInfo, FunctionParam2) == 8);
static_assert(offsetof(MacroKeyInfo, MacroName) == 12);
static_assert(offsetof(MacroKeyInfo, RepeatCount) == 32);
static_assert(offsetof(MacroKeyInfo, ActionCount) == 36);
static_assert(offsetof(MacroKeyInfo, Actions) == 38);
static_assert(offsetof(MacroKeyInfo, ProgramPath) == 198);
static_assert(offsetof(MacroKeyInfo, Reserved1) == 458);

// A field added in the middle shifts every later offset, so the first check that fails points near
// the edit.
static_assert(sizeof(ProfileRecord) == 8456);
static_assert(offsetof(ProfileRecord, ProFileName) == 0);
static_assert(offsetof(ProfileRecord, GameFile) == 250);
static_assert(offsetof(ProfileRecord, DbleClickSpeed) == 752);
static_assert(offsetof(ProfileRecord, ScrollWheelSpeed) == 756);
static_assert(offsetof(ProfileRecord, ScrollWheelFlag) == 760);
static_assert(offsetof(ProfileRecord, MouseSpeed) == 764);
static_assert(offsetof(ProfileRecord, Acceleration) == 768);
static_assert(offsetof(ProfileRecord, AccelerationFlag) == 772);
static_assert(offsetof(ProfileRecord, MouseTrails) == 776);
static_assert(offsetof(ProfileRecord, bMouseTrails) == 780);
static_assert(offsetof(ProfileRecord, TiltSpeed) == 784);
static_assert(offsetof(ProfileRecord, MediaOption) == 788);
static_assert(offsetof(ProfileRecord, Orientation) == 792);
static_assert(offsetof(ProfileRecord, XYSynchronous) == 796);
static_assert(offsetof(ProfileRecord, Sensitivity_X) == 800);
static_assert(offsetof(ProfileRecord, Sensitivity_Y) == 804);
static_assert(offsetof(ProfileRecord, Cpi_X) == 808);
static_assert(offsetof(ProfileRecord, Cpi_Y) == 812);
static_assert(offsetof(ProfileRecord, XYCpiFlag) == 816);
static_assert(offsetof(ProfileRecord, CpiLevel_X) == 820);
static_assert(offsetof(ProfileRecord, CpiLevel_Y) == 852);
static_assert(offsetof(ProfileRecord, CpiStep) == 884);
static_assert(offsetof(ProfileRecord, ColorFlag) == 888);
static_assert(offsetof(ProfileRecord, LightSwitch) == 892);
static_assert(offsetof(ProfileRecord, LightType) == 896);
static_assert(offsetof(ProfileRecord, ColorOptions) == 900);
static_assert(offsetof(ProfileRecord, SpareWord) == 904);
static_assert(offsetof(ProfileRecord, ClCustom) == 908);
static_assert(offsetof(ProfileRecord, ClDPICustom) == 912);
static_assert(offsetof(ProfileRecord, DPIColorType) == 944);
static_assert(offsetof(ProfileRecord, SpareWords) == 976);
static_assert(offsetof(ProfileRecord, DPIColor) == 1008);
static_assert(offsetof(ProfileRecord, ColorType) == 1012);
static_assert(offsetof(ProfileRecord, PollingRate) == 1016);
static_assert(offsetof(ProfileRecord, ColorChangeMode) == 1020);
static_assert(offsetof(ProfileRecord, OTGSpeed) == 1024);
static_assert(offsetof(ProfileRecord, HeartBFlag) == 1028);
static_assert(offsetof(ProfileRecord, HeartBSpeed) == 1032);
static_assert(offsetof(ProfileRecord, dpiStepFlag) == 1036);
static_assert(offsetof(ProfileRecord, dpibyDpiIndicator) == 1068);
static_assert(offsetof(ProfileRecord, DpiIndicationType) == 1078);
static_assert(offsetof(ProfileRecord, Reserved0) == 1079);
static_assert(offsetof(ProfileRecord, LedDPIColor) == 1080);
static_assert(offsetof(ProfileRecord, MacroKeyInfo) == 1096);

// The total must stay 42,796 bytes, the size the customizer shares.
static_assert(sizeof(ProfileData) == 42796);
static_assert(offsetof(ProfileData, CurrentProfile) == 0);
static_assert(offsetof(ProfileData, Profiles) == 4);
static_assert(offsetof(ProfileData, MouseType) == 42284);
static_assert(offsetof(ProfileData, MouseColor) == 42288);
static_assert(offsetof(ProfileData, PendingUpload) == 42292);
static_assert(offsetof(ProfileData, PendingOther) == 42592);
static_assert(offsetof(ProfileData, Reserved) == 42776);

// CurrentProfile -1 and every profile byte, MouseType and the change flags
// zero; MouseColor and Reserved are left as they are.
void ResetProfileData(ProfileData& block);

// Every int32 of PendingUpload and PendingOther (42,292 up to 42,776) to 1.
void MarkAllPending(ProfileData& block);

// The current profile, or null while CurrentProfile is outside 0 to 4: every
// operation on the current profile then does nothing.
ProfileRecord* CurrentProfileRecord(ProfileData& block);
// The overload for callers that only read the block.
const ProfileRecord* CurrentProfileRecord(const ProfileData& block);

// Record `button` (0-15) of the current profile, or null when either the
// profile or the button is out of range.
MacroKeyInfo* CurrentButtonRecord(ProfileData& block, int button);
// Read-only form of the lookup above, for a block the caller may not change.
const MacroKeyInfo* CurrentButtonRecord(const ProfileData& block, int button);
