/*
 * Checks the functions that read and write config.ini, using real files in a temporary folder.
 * Writers change a single key or pair of keys through PortableProfileFiles, and the tests compare
 * the complete file afterwards to show that the other keys survive. The macro writer takes its
 * values from a ProfileData block, while the OSD settings are read back from an encoded string and
 * accepted only if they decode correctly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "inifiles/PortableProfileFiles.h"
#include "inifiles/StructEncoding.h"
#include "profiles/Config.h"

namespace {

// Gives each test its own folder and a zeroed block, and removes the folder afterwards. No
// config.ini exists until a test or a tested function writes one.
class ConfigFolder : public ::testing::Test {
 protected:
  ConfigFolder() {
    // Must be a writable array, since mkdtemp replaces the X characters in place with the name it
    // chose.
    char pattern[] = "/tmp/config-XXXXXX";
    folder_ = mkdtemp(pattern);
    // ConfigFilePath appends the file name directly, so the folder has to end in a separator.
    appFolder_ = folder_ + "/";
    configPath_ = ConfigFilePath(appFolder_);
    block_ = std::make_unique<ProfileData>();
    std::memset(block_.get(), 0, sizeof(ProfileData));
  }
  ~ConfigFolder() override { std::filesystem::remove_all(folder_); }

  void WriteConfig(const std::string& bytes) const {
    // Binary mode keeps the line ends as given. The stream is a temporary and closes at the end of
    // the statement, so the bytes are in the file before the code under test opens it.
    std::ofstream(configPath_, std::ios::binary) << bytes;
  }
  std::string ReadConfig() const {
    std::ifstream in(configPath_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool ConfigExists() const { return std::filesystem::exists(configPath_); }

  plat::PortableProfileFiles files_;
  std::string folder_;
  std::string appFolder_;
  std::string configPath_;
  // Kept on the heap because the block is more than 42 KB.
  std::unique_ptr<ProfileData> block_;
};

TEST(ConfigPath, ConfigIniLiesInTheProgramFolder) {
  EXPECT_EQ(ConfigFilePath("C:\\QMX\\"), "C:\\QMX\\config.ini");
}

TEST_F(ConfigFolder, DeviceWriteCreatesConfigIniAndThenReplacesTheValue) {
  ASSERT_FALSE(ConfigExists());
  SaveDeviceState(files_, configPath_, 1);
  EXPECT_EQ(ReadConfig(), "[Setting]\r\nDevice=1\r\n");
  SaveDeviceState(files_, configPath_, 0);
  EXPECT_EQ(ReadConfig(), "[Setting]\r\nDevice=0\r\n");
}

TEST_F(ConfigFolder, DeviceWriteLeavesOtherProgramsKeys) {
  WriteConfig("[Setting]\r\nCurrentProfile=3\r\nDevice=0\r\n[OSDData]\r\nMessage=CPI: 720\r\n");
  SaveDeviceState(files_, configPath_, 1);
  EXPECT_EQ(ReadConfig(),
            "[Setting]\r\nCurrentProfile=3\r\nDevice=1\r\n[OSDData]\r\nMessage=CPI: 720\r\n");
}

TEST_F(ConfigFolder, OsdMessageReplacesItsValueAsOneLineAndLeavesTheRest) {
  WriteConfig("[Setting]\r\nDevice=1\r\n[OSDData]\r\nMessage=CPI: 720\r\nOther=x\r\n");
  SaveOsdMessage(files_, configPath_, "CPI: 1800");
  EXPECT_EQ(ReadConfig(), "[Setting]\r\nDevice=1\r\n[OSDData]\r\nMessage=CPI: 1800\r\nOther=x\r\n");
  // Line breaks in the message would start new lines in the file, and this text would then add a
  // second [Setting] section. Each CR or LF becomes one space, so "Hi\r\n[" turns into "Hi  ["
  // with two.
  SaveOsdMessage(files_, configPath_, "Hi\r\n[Setting]\nDevice=0");
  EXPECT_EQ(ReadConfig(),
            "[Setting]\r\nDevice=1\r\n[OSDData]\r\nMessage=Hi  [Setting] Device=0"
            "\r\nOther=x\r\n");
}

TEST_F(ConfigFolder, MacroOsdInfoOnlyForMacroButtonsOfTheCurrentProfile) {
  struct Case {
    int button;
    std::uint8_t functionType;
    std::int32_t currentProfile;
    bool written;
    int number;
  };
  // Only function type 16 is written, and only for profiles 0 to 4 and buttons 0 to 15. The number
  // equals the button index except for 13 and 14, which are written as 3 and 4; 15 stays 15.
  const Case cases[] = {
      {13, 16, 1, true, 3},  {14, 16, 1, true, 4},  {2, 16, 4, true, 2},   {0, 16, 0, true, 0},
      {15, 16, 1, true, 15}, {5, 5, 1, false, 0},   {3, 0, 1, false, 0},   {2, 16, -1, false, 0},
      {2, 16, 5, false, 0},  {16, 16, 1, false, 0}, {-1, 16, 1, false, 0},
  };
  for (const Case& c : cases) {
    // Starts every row without a file, so that its existence afterwards shows whether this call
    // wrote anything.
    std::filesystem::remove(configPath_);
    std::memset(block_.get(), 0, sizeof(ProfileData));
    block_->CurrentProfile = c.currentProfile;
    // The rows with an index out of range have no record to fill; without this test the setup
    // itself would write outside the arrays.
    if (c.currentProfile >= 0 && c.currentProfile < kProfileCount && c.button >= 0 &&
        c.button < kButtonsPerProfile) {
      MacroKeyInfo& record = block_->Profiles[c.currentProfile].MacroKeyInfo[c.button];
      record.FunctionType = c.functionType;
      // Six bytes take in the terminating zero of "Combo".
      std::memcpy(record.MacroName, "Combo", 6);
    }
    const std::string label =
        "button " + std::to_string(c.button) + " profile " + std::to_string(c.currentProfile);
    EXPECT_EQ(SaveMacroOsdInfo(files_, configPath_, *block_, c.button), c.written) << label;
    if (c.written) {
      EXPECT_EQ(ReadConfig(),
                "[MacroOSD]\r\nNumber=" + std::to_string(c.number) + "\r\nMacroName=Combo\r\n")
          << label;
    } else {
      EXPECT_FALSE(ConfigExists()) << label;
    }
  }
}

TEST_F(ConfigFolder, MacroNameWithoutTerminatorIsWrittenWithin20Bytes) {
  block_->CurrentProfile = 0;
  MacroKeyInfo& record = block_->Profiles[0].MacroKeyInfo[7];
  record.FunctionType = 16;
  // Fills all 20 bytes, so a reader that looks for a terminator would run on into the next field.
  std::memset(record.MacroName, 'N', sizeof record.MacroName);
  record.RepeatCount = 0x41414141;  // the bytes after the name read as "AAAA"
  ASSERT_TRUE(SaveMacroOsdInfo(files_, configPath_, *block_, 7));
  EXPECT_EQ(ReadConfig(), "[MacroOSD]\r\nNumber=7\r\nMacroName=" + std::string(20, 'N') + "\r\n");
}

TEST_F(ConfigFolder, OsdSettingsTakenOnlyFromAValidValue) {
  OsdSettings stored{};
  stored.ShowProfileOsd = 1;
  stored.ShowMacroOsd = 0;
  stored.ShowCpiOsd = 2;  // kept as 2: only the caller's test for 1 makes it off
  stored.OsdValueHigh = 0x12345;
  stored.OsdValueLow = 7;
  stored.Unused3[307] = 0xC3;
  const std::string good = EncodeStruct(&stored, sizeof stored);
  ASSERT_EQ(good.size(), 698u);
  std::string wrongChecksum = good;
  // Swaps the last character for another valid digit, so the length and the characters stay
  // acceptable and only the checksum can reject the value.
  wrongChecksum[697] = wrongChecksum[697] == '0' ? '1' : '0';

  struct Case {
    const char* name;
    std::string file;
    bool replaced;
  };
  // Section and key match in any letter case. The short value lacks its first two characters, and
  // an empty file text means that no file is written at all.
  const Case cases[] = {
      {"valid", "[OSDSetting]\r\nconfig=" + good + "\r\n", true},
      {"key case", "[osdsetting]\r\nCONFIG=" + good + "\r\n", true},
      {"absent key", "[OSDSetting]\r\nother=" + good + "\r\n", false},
      {"too short", "[OSDSetting]\r\nconfig=" + good.substr(2) + "\r\n", false},
      {"wrong checksum", "[OSDSetting]\r\nconfig=" + wrongChecksum + "\r\n", false},
      {"no file", "", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(configPath_);
    if (!c.file.empty()) WriteConfig(c.file);
    OsdSettings record;
    // The fill differs from the stored settings, so a rejected value must leave exactly these
    // bytes behind, with no field partly loaded.
    std::memset(&record, 0x11, sizeof record);
    OsdSettings before = record;
    LoadOsdSettings(files_, appFolder_, record);
    // Compares whole records, so the unused bytes have to come through as well, such as the 0xC3
    // set above.
    EXPECT_EQ(std::memcmp(&record, c.replaced ? &stored : &before, sizeof record), 0) << c.name;
  }
}

}  // namespace
