// Start-up's load of the profile files and config.ini,
// seen where another program sees it: the 42,796 bytes of the shared
// section right after start-up, compared with a block built by the test from
// the layout tables (ExpectedBlock.h), never from the monitor's sources.
#include <cstdio>

#include "ExpectedBlock.h"
#include "Files.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

using namespace layout;

// Every integer key of a profile file with its count.
struct KeyCount {
  const char* name;
  int count;
};
constexpr KeyCount kIntegerKeys[] = {
    {"DbleClickSpeed", 1}, {"ScrollWheelSpeed", 1}, {"ScrollWheelFlag", 1}, {"MouseSpeed", 1},
    {"Acceleration", 1},   {"AccelerationFlag", 1}, {"MouseTrails", 1},     {"bMouseTrails", 1},
    {"TiltSpeed", 1},      {"PollingRate", 1},      {"MediaOption", 1},     {"Orientation", 1},
    {"XYSynchronous", 1},  {"Sensitivity_X", 1},    {"Sensitivity_Y", 1},   {"Cpi_X", 1},
    {"Cpi_Y", 1},          {"XYCpiFlag", 1},        {"LedDPIColor", 4},     {"CpiLevel_X", 8},
    {"CpiLevel_Y", 8},     {"CpiStep", 1},          {"ColorFlag", 1},       {"LightSwitch", 1},
    {"LightType", 1},      {"ColorOptions", 1},     {"ColorType", 1},       {"ClCustom", 1},
    {"DPIColor", 1},       {"ColorChangeMode", 1},  {"OTGSpeed", 1},        {"HeartBFlag", 1},
    {"HeartBSpeed", 1},    {"ClDPICustom", 8},      {"DPIColorType", 8},    {"dpiStepFlag", 8},
};

std::string KeyOf(const KeyCount& key, int index) {
  return key.count == 1 ? std::string(key.name) : key.name + std::to_string(index);
}

// A deterministic byte source for records of arbitrary content.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  unsigned char Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<unsigned char>(state_ >> 16);
  }

 private:
  std::uint32_t state_;
};

ButtonRecord ArbitraryRecord(int button, std::uint32_t seed) {
  ButtonRecord record(button, 0);
  Lcg bytes(seed);
  for (std::size_t i = 0; i < kButtonRecordSize; ++i) record.Byte(i, bytes.Next());
  return record;
}

std::string Repeated(const std::string& text, std::size_t length) {
  std::string result;
  while (result.size() < length) result += text;
  return result.substr(0, length);
}

// Profile 0: every key present, with values the defaults never have: large,
// negative, out of range; texts longer than their fields; one-byte fields
// given values above 255; every button record valid, some of arbitrary bytes
// (reserved bytes included), some with a meaning.
ProfileFile FullProfile() {
  ProfileFile file;
  file.Text("ProFileName", Repeated("Full profile name ", 300));         // cut to 249
  file.Text("GameFile", "C:\\Games\\" + Repeated("LongFolder\\", 600));  // cut to 501
  int n = 0;
  for (const KeyCount& key : kIntegerKeys) {
    for (int i = 0; i < key.count; ++i, ++n) {
      std::int32_t value = 1000 + 37 * n;
      if (n % 7 == 3) value = -value;
      if (n == 5) value = 2147483647;
      if (n == 11) value = -2147483647 - 1;
      file.Int(KeyOf(key, i), value);
    }
  }
  const std::int32_t indicators[10] = {258, 2, 300, 4, -2, 255, 256, 7, 511, 9};
  for (int i = 0; i < 10; ++i) file.Int("dpibyDpiIndicator" + std::to_string(i), indicators[i]);
  file.Int("DpiIndicationType", 513);
  for (int b = 0; b < kButtonCount; ++b) {
    if (b % 3 == 0) {
      file.Button(b, ArbitraryRecord(b, 0xC0FFEEu + static_cast<std::uint32_t>(b)));
    } else {
      file.Button(b, ButtonRecord(b, 16 + b)
                         .Name("Macro " + std::to_string(b))
                         .Repeat(b * 1000)
                         .Action(0, static_cast<std::uint8_t>(b), 1, 100)
                         .Action(39, 0xF0, 2, 65535)
                         .Program("C:\\Program Files\\Tool" + std::to_string(b) + ".exe"));
    }
  }
  return file;
}

// Profile 2: keys missing, invalid button values (wrong length, wrong
// checksum, empty), and valid ones in lower-case digits and all zeros. (A
// value with a character that is not a hexadecimal digit has a test of its
// own below.)
ProfileFile PartialProfile() {
  ProfileFile file;
  file.Text("ProFileName", "Partial");
  // No GameFile: empty. No PollingRate: -1.
  file.Int("DbleClickSpeed", 321).Int("CpiStep", 4).Int("LightSwitch", 0);
  for (int i = 0; i < 10; ++i) {
    if (i != 3) file.Int("dpibyDpiIndicator" + std::to_string(i), i * 10);  // 3: 255
  }
  file.Button(0, ButtonRecord(0, 16).Repeat(3).Action(0, 0x04, 1, 10));
  const ButtonRecord sample = ButtonRecord(5, 48).Name("sample");
  const std::string valid = EncodeStructText(sample.bytes());
  file.ButtonText(5, valid.substr(0, 920), false);  // 920 characters
  std::string wrongSum = valid;
  wrongSum[921] = wrongSum[921] == '0' ? '1' : '0';
  file.ButtonText(7, wrongSum, false);
  std::string lower = EncodeStructText(ButtonRecord(8, 0xAB).Name("LOWER").bytes());
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  file.ButtonText(8, lower, true, ButtonRecord(8, 0xAB).Name("LOWER").bytes());
  file.ButtonText(9, std::string(922, '0'), true, Bytes(kButtonRecordSize, 0));
  file.ButtonText(10, "", false);
  file.ButtonText(11, valid + "00", false);  // 924 characters
  return file;
}

// Profile 4: names in other cases and with blanks, a comment, a repeated key
// (the first wins), a quoted text, and keys in another section that do not
// count.
ProfileFile SpelledProfile() {
  ProfileFile file;
  file.Line("; a comment line");
  file.TextAs("  PROFILENAME  ", "\"Quoted name\"", "Quoted name");
  file.IntText("cpilevel_x0", "  300  ", 300);
  file.IntText("CPILEVEL_X1", "+12", 12);
  file.IntText("CpiLevel_X2", "-7", -7);
  file.IntText("CpiLevel_X3", "45abc", 45);
  file.Int("CpiLevel_X4", 60);
  file.IntText("cpilevel_x4", "61", 60);  // repeated: the first wins
  file.Int("PollingRate", 1).Int("OTGSpeed", 11);
  file.Button(3, ButtonRecord(3, 5).KeyCombination(0x06, 0x05));
  file.Line("[Other]");
  file.Line("TiltSpeed=9");
  file.Line("MacroKeyInfo4=" + EncodeStructText(ButtonRecord(4, 48).bytes()));
  return file;
}

class ProfileLoad : public MonitorTest {
 protected:
  // Starts the monitor on the folder as laid out and returns the section's
  // block once start-up has written it.
  bool StartAndReadSection(Bytes* section) {
    ChildProcess& monitor = StartMonitor();
    if (WaitForMonitorWindow(monitor) == nullptr) {
      ADD_FAILURE() << "the monitor window did not appear";
      return false;
    }
    // The OSD program is started in step 18, after the apply of step 17.
    if (!WaitForCompanionStart(kOsdProgram)) {
      ADD_FAILURE() << "the monitor did not finish its start-up";
      return false;
    }
    std::string error;
    if (!ReadSharedSection(section, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }

  PointerRegistrySaver savedRegistry_;
};

TEST_F(ProfileLoad, CraftedFilesLoadIntoTheSectionByteForByte) {
  FolderProfiles profiles;
  profiles.files[0] = FullProfile();
  // profiles.files[1]: missing, so the defaults of profile 1 ("Default2").
  profiles.files[2] = PartialProfile();
  profiles.files[3] = ProfileFile();  // an empty file: every key absent
  profiles.files[4] = SpelledProfile();
  // CurrentProfile 7 is stored as it is and no pointer settings are read.
  profiles.currentProfile = 7;
  profiles.mouseType = 3;
  profiles.mouseColor = -5;
  profiles.Lay(folder);
  folder.WriteProfile(3, "");  // exists, but holds nothing at all
  ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  const Bytes expected = profiles.Expected(QuietPointerRegistry());

  // A few fields by name first, then every byte.
  EXPECT_EQ(GetInt32(section, kCurrentProfile), 7);
  EXPECT_EQ(GetInt32(section, kMouseType), 3);
  EXPECT_EQ(GetInt32(section, kMouseColor), -5);
  EXPECT_EQ(section[Record(0) + kdpibyDpiIndicator], 2) << "258 keeps its low 8 bits";
  EXPECT_EQ(section[Record(2) + kdpibyDpiIndicator + 3], 255) << "an absent key gives -1";
  EXPECT_EQ(GetInt32(section, Record(2) + kPollingRate), -1);
  EXPECT_EQ(section[Record(0) + kProFileName + 249], 0) << "ProFileName holds 249 characters";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&section[Record(1) + kProFileName])),
            "Default2");
  EXPECT_TRUE(BlocksEqual(expected, section));
}

// A value is valid only if all 922 characters are hexadecimal
// digits. Here a 'G' stands where a decoder that takes it as the digit 16
// gets the same bytes and so a matching checksum: only the digit check can
// refuse it.
TEST_F(ProfileLoad, ButtonValueWithANonHexadecimalCharacterIsInvalid) {
  const ButtonRecord sample = ButtonRecord(5, 48).Name("sample");
  std::string nonHex = EncodeStructText(sample.bytes());
  ASSERT_EQ(nonHex.substr(100, 2), "00");  // byte 50 of the record is 0
  nonHex[100] = 'G';
  std::string lowerG = nonHex;
  lowerG[100] = 'g';
  FolderProfiles profiles;
  profiles.files[0] = ProfileFile()
                          .Text("ProFileName", "Non hex")
                          .ButtonText(5, nonHex, false)
                          .ButtonText(6, lowerG, false)
                          .Button(7, ButtonRecord(7, 49));
  profiles.currentProfile = 9;
  profiles.Lay(folder);

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  EXPECT_TRUE(BlocksEqual(profiles.Expected(QuietPointerRegistry()), section))
      << "MacroKeyInfo5 (a 'G') and MacroKeyInfo6 (a 'g') must stay 0";
}

TEST_F(ProfileLoad, WithoutConfigIniOrConfigFolderFiveDefaultsAndMinusOne) {
  FolderProfiles profiles;
  profiles.configFile = false;
  profiles.Lay(folder);
  ASSERT_TRUE(RemoveDirectoryA(folder.File("config").c_str()));
  ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  EXPECT_TRUE(BlocksEqual(profiles.Expected(QuietPointerRegistry()), section));
}

TEST_F(ProfileLoad, CurrentProfileTakesItsPointerFieldsFromTheRegistry) {
  FolderProfiles profiles;
  profiles.files[2] = ProfileFile()
                          .Text("ProFileName", "Pointer")
                          .Int("DbleClickSpeed", 900)
                          .Int("MouseSpeed", 3)
                          .Int("Acceleration", 1)
                          .Int("AccelerationFlag", 0)
                          .Int("MouseTrails", 7)
                          .Int("bMouseTrails", 0)
                          .Int("ScrollWheelSpeed", 9)
                          .Int("ScrollWheelFlag", 0)
                          .Int("TiltSpeed", 5);
  profiles.files[3] = profiles.files[2];  // not current: keeps the file's values
  profiles.currentProfile = 2;
  profiles.mouseType = 0;
  profiles.mouseColor = 4;
  profiles.Lay(folder);
  // Acceleration ("2", "4", "7"): rows 11 to 17 match, the last wins: 17,
  // flag 1; the start-up apply then leaves it alone.
  const PointerRegistry registry = QuietPointerRegistry();
  ASSERT_TRUE(SetPointerRegistry(registry));

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  const Bytes expected = profiles.Expected(registry);
  EXPECT_EQ(GetInt32(expected, Record(2) + kAcceleration), 17);
  EXPECT_EQ(GetInt32(expected, Record(2) + kDbleClickSpeed), 430);
  EXPECT_TRUE(BlocksEqual(expected, section));
}

TEST_F(ProfileLoad, RegistryTrailsOutOfRangeWheelPageAndNoAccelerationRow) {
  FolderProfiles profiles;  // profile 0 missing: defaults, then the registry
  profiles.currentProfile = 0;
  profiles.Lay(folder);
  PointerRegistry registry;
  registry.doubleClickSpeed = "250";
  registry.mouseSensitivity = "20";
  registry.mouseTrails = "8";        // not 2 to 7: trails off, length 4
  registry.mouseSpeed = "1";         // ("1", "6", "10") matches no row: Acceleration
  registry.threshold1 = "6";         // keeps the default 10 and the flag follows it (1),
  registry.threshold2 = "10";        // so the start-up apply changes nothing
  registry.wheelScrollLines = "-1";  // one page: speed 0, flag 1
  ASSERT_TRUE(SetPointerRegistry(registry));

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  const Bytes expected = profiles.Expected(registry);
  EXPECT_EQ(GetInt32(expected, Record(0) + kAcceleration), 10);
  EXPECT_EQ(GetInt32(expected, Record(0) + kAccelerationFlag), 1);
  EXPECT_EQ(GetInt32(expected, Record(0) + kScrollWheelFlag), 1);
  EXPECT_TRUE(BlocksEqual(expected, section));
  EXPECT_EQ(RegistryText("Control Panel\\Mouse", "MouseSpeed"), "1")
      << "with AccelerationFlag 1 the apply writes no acceleration values";
}

// Step 11 of OnCreate copies the block before step 17 applies the pointer
// settings; the apply sets Acceleration to 0 in the monitor's block (flag not
// 1, acceleration values in the registry not 0), which the section shows
// only after the next copy, here the one of a CPI level event.
TEST_F(ProfileLoad, StartUpApplyZeroesAccelerationAfterTheFirstCopy) {
  FolderProfiles profiles;
  profiles.files[1] = ProfileFile()
                          .Text("ProFileName", "Accelerated")
                          .Int("Acceleration", 2)
                          .Int("AccelerationFlag", 1)
                          .Int("CpiStep", 0);
  profiles.currentProfile = 1;
  profiles.Lay(folder);
  PointerRegistry registry = QuietPointerRegistry();
  registry.mouseSpeed = "1";  // no row matches: Acceleration stays 2, flag 0
  registry.threshold1 = "6";
  registry.threshold2 = "10";
  ASSERT_TRUE(SetPointerRegistry(registry));

  Bytes section;
  ASSERT_TRUE(StartAndReadSection(&section));
  Bytes expected = profiles.Expected(registry);
  EXPECT_EQ(GetInt32(expected, Record(1) + kAcceleration), 2);
  EXPECT_EQ(GetInt32(expected, Record(1) + kAccelerationFlag), 0);
  EXPECT_TRUE(BlocksEqual(expected, section)) << "the section as copied in step 11";

  EXPECT_TRUE(WaitFor([] {
    return RegistryText("Control Panel\\Mouse", "MouseSpeed") == "0" &&
           RegistryText("Control Panel\\Mouse", "MouseThreshold1") == "0" &&
           RegistryText("Control Panel\\Mouse", "MouseThreshold2") == "0";
  })) << "the apply writes 0 to the three acceleration values";

  ASSERT_EQ(Vmousectl("event 0x0700 4"), 0u);
  PutInt32(expected, Record(1) + kCpiStep, 3);
  PutInt32(expected, Record(1) + kAcceleration, 0);
  std::string error;
  EXPECT_TRUE(WaitFor([&] {
    return ReadSharedSection(&section, &error) && GetInt32(section, Record(1) + kCpiStep) == 3;
  })) << "the CPI event did not reach the section: "
      << error;
  EXPECT_TRUE(BlocksEqual(expected, section));
}

}  // namespace
}  // namespace e2e
