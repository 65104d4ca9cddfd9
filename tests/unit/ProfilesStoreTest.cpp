/*
 * Checks how profiles are loaded from config.ini and the per-profile .gmp files, how default
 * profiles are built and how profile paths are formed. The ProfileFolder fixture gives a test its
 * own temporary folder and a cleared ProfileData block; the test writes INI text first, then calls
 * LoadProfiles or ReadProfileFile and inspects the block or record. RecordingProfileFiles replaces
 * the disk where the order of keys matters and hands out numbered values. Many records are
 * prefilled with a sentinel byte, so that a field that was written can be told from one that was
 * left alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "inifiles/PortableProfileFiles.h"
#include "inifiles/StructEncoding.h"
#include "profiles/ProfileStore.h"

namespace {

// A 32-bit field left untouched reads 0x5A5A5A5A, which differs from the -1 of a missing key and
// from the expected defaults, so a skipped field shows up as a mismatch.
constexpr std::uint8_t kRecordSentinel = 0x5A;

std::unique_ptr<ProfileRecord> SentinelRecord() {
  auto record = std::make_unique<ProfileRecord>();
  std::memset(record.get(), kRecordSentinel, sizeof(ProfileRecord));
  return record;
}

bool BytesAre(const void* data, std::size_t size, std::uint8_t value) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

// GoogleTest builds a new instance for each TEST_F, so neither files nor block contents carry over
// between tests.
class ProfileFolder : public ::testing::Test {
 protected:
  ProfileFolder() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array rather
    // than a pointer to a literal.
    char pattern[] = "/tmp/profiles-XXXXXX";
    folder_ = mkdtemp(pattern);
    // The application folder carries its trailing separator because ProfileFilePath appends
    // "config" directly to it.
    appFolder_ = folder_ + "/";
    block_ = std::make_unique<ProfileData>();
    // Zeroing first gives known bytes to the fields that ResetProfileData or MakeDefaultProfile
    // may leave alone; the whole-record memcmp checks depend on that.
    std::memset(block_.get(), 0, sizeof(ProfileData));
    ResetProfileData(*block_);
  }
  ~ProfileFolder() override { std::filesystem::remove_all(folder_); }

  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // the loader runs. A second call replaces the previous contents.
  void WriteConfig(const std::string& bytes) const {
    std::ofstream(folder_ + "/config.ini", std::ios::binary) << bytes;
  }
  std::string WriteProfile(int i, const std::string& bytes) const {
    // An existing directory is no error here, so a test can write several profiles or rewrite one
    // in a loop.
    std::filesystem::create_directory(folder_ + "/config");
    const std::string path = folder_ + "/config/Default" + std::to_string(i) + ".gmp";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Loads and returns the records the refresh callback was given.
  std::vector<ProfileRecord*> Load() {
    // The pointers refer to records inside block_, so a test can compare them with the address of
    // a Profiles element. An empty result means that the callback was not called.
    std::vector<ProfileRecord*> refreshed;
    EXPECT_TRUE(LoadProfiles(*block_, files_, appFolder_, [&refreshed](ProfileRecord& record) {
      refreshed.push_back(&record);
    }));
    return refreshed;
  }
  // Builds the record expected for profile index i. It is zeroed first because MakeDefaultProfile
  // skips some fields, and a memcmp would otherwise compare indeterminate bytes.
  static std::unique_ptr<ProfileRecord> DefaultOf(int i) {
    auto record = std::make_unique<ProfileRecord>();
    std::memset(record.get(), 0, sizeof(ProfileRecord));
    MakeDefaultProfile(*record, i);
    return record;
  }

  plat::PortableProfileFiles files_;
  std::string folder_;
  std::string appFolder_;
  std::unique_ptr<ProfileData> block_;
};

TEST_F(ProfileFolder, NoConfigFolderGivesFiveDefaultProfiles) {
  WriteConfig("[Setting]\r\nCurrentProfile=2\r\nMouseType=5\r\nMouseColor=3\r\n");
  std::string nameAtRefresh;
  EXPECT_TRUE(LoadProfiles(*block_, files_, appFolder_, [&](ProfileRecord& record) {
    // The index in config.ini counts from 0 and the default name from 1, so CurrentProfile=2
    // selects Profiles[2], named "Default3". Copying the name inside the callback shows what the
    // record held at that moment, not after loading ended.
    EXPECT_EQ(&record, &block_->Profiles[2]);
    nameAtRefresh = record.ProFileName;
  }));
  EXPECT_EQ(nameAtRefresh, "Default3") << "refreshed after the profiles were loaded";
  EXPECT_EQ(block_->CurrentProfile, 2);
  EXPECT_EQ(block_->MouseType, 5);
  EXPECT_EQ(block_->MouseColor, 3);
  for (int i = 0; i < kProfileCount; ++i) {
    EXPECT_EQ(std::string(block_->Profiles[i].ProFileName), "Default" + std::to_string(i + 1));
    EXPECT_EQ(std::memcmp(&block_->Profiles[i], DefaultOf(i).get(), sizeof(ProfileRecord)), 0) << i;
  }
}

TEST_F(ProfileFolder, OnlyDefault2IsReadFromItsFile) {
  WriteConfig("[Setting]\r\nCurrentProfile=0\r\n");
  // WriteProfile also creates the config folder, so here the folder exists and four of the five
  // files are absent. Each absent file gives its own profile the defaults.
  WriteProfile(2, "[Setting]\r\nProFileName=Shooter\r\nDbleClickSpeed=250\r\n");
  Load();
  EXPECT_STREQ(block_->Profiles[2].ProFileName, "Shooter");
  EXPECT_EQ(block_->Profiles[2].DbleClickSpeed, 250);
  // A profile that has a file does not fall back to defaults key by key: PollingRate becomes -1,
  // not the default 3.
  EXPECT_EQ(block_->Profiles[2].PollingRate, -1);
  for (int i : {0, 1, 3, 4}) {
    EXPECT_EQ(std::memcmp(&block_->Profiles[i], DefaultOf(i).get(), sizeof(ProfileRecord)), 0) << i;
  }
}

TEST_F(ProfileFolder, ConfigIniAbsentLeavesEverythingUnnamed) {
  // A missing config.ini is not a failure, since Load also expects LoadProfiles to return true.
  // CurrentProfile stays -1, which is no valid index, so no record is refreshed.
  EXPECT_TRUE(Load().empty());
  EXPECT_EQ(block_->CurrentProfile, -1);
  EXPECT_EQ(block_->MouseType, -1);
  EXPECT_EQ(block_->MouseColor, -1);
}

TEST_F(ProfileFolder, PointerFieldsAreRefreshedOnlyForAProfileInRange) {
  struct Case {
    const char* line;
    std::int32_t stored;
    bool refreshed;
  };
  // Valid indexes are 0 to 4, so 4 and 5 lie on either side of the upper limit. An out-of-range
  // number is still stored as read; only the refresh is skipped. The MouseType line leaves
  // CurrentProfile absent, which gives -1.
  const Case cases[] = {
      {"CurrentProfile=0", 0, true},    {"CurrentProfile=4", 4, true},
      {"CurrentProfile=7", 7, false},   {"CurrentProfile=5", 5, false},
      {"CurrentProfile=-1", -1, false}, {"MouseType=1", -1, false},
  };
  for (const Case& c : cases) {
    WriteConfig(std::string("[Setting]\r\n") + c.line + "\r\n");
    // Without the reset, a value left by the previous case could pass for the result of this one.
    ResetProfileData(*block_);
    const std::vector<ProfileRecord*> refreshed = Load();
    EXPECT_EQ(block_->CurrentProfile, c.stored) << c.line;
    // Stops the test on a wrong count, because refreshed[0] below needs an element.
    ASSERT_EQ(refreshed.size(), c.refreshed ? 1u : 0u) << c.line;
    if (c.refreshed) {
      EXPECT_EQ(refreshed[0], &block_->Profiles[c.stored]);
    }
  }
  // The index is in range, so a refresh is due and the loader has to cope with having no callback
  // to call.
  WriteConfig("[Setting]\r\nCurrentProfile=1\r\n");
  EXPECT_TRUE(LoadProfiles(*block_, files_, appFolder_, nullptr)) << "no callback given";
}

TEST_F(ProfileFolder, MissingIntegersAreMinusOneAndBytesKeepTheLow8Bits) {
  const std::string path =
      WriteProfile(0,
                   "[Setting]\r\nDbleClickSpeed=400\r\ndpibyDpiIndicator0=258\r\n"
                   "dpibyDpiIndicator1=-2\r\nDpiIndicationType=511\r\nCpiLevel_X7=-300\r\n");
  // The prefill makes the empty texts below meaningful: an absent text key has to overwrite the
  // field with a terminator, not merely leave it.
  auto record = SentinelRecord();
  ReadProfileFile(*record, files_, path);
  EXPECT_EQ(record->DbleClickSpeed, 400);
  EXPECT_EQ(record->PollingRate, -1) << "file without PollingRate";
  EXPECT_EQ(record->CpiLevel_X[7], -300) << "stored without a range check";
  // Byte fields keep the low 8 bits: 258 is 0x102 and gives 2, -2 gives 0xFE or 254, and 511 is
  // 0x1FF and gives 255. A missing key is -1 and therefore also gives 255, so the record alone
  // cannot tell the two apart.
  EXPECT_EQ(record->dpibyDpiIndicator[0], 2);
  EXPECT_EQ(record->dpibyDpiIndicator[1], 254);
  EXPECT_EQ(record->dpibyDpiIndicator[3], 255) << "missing key";
  EXPECT_EQ(record->DpiIndicationType, 255);
  EXPECT_EQ(record->Reserved0, kRecordSentinel);
  EXPECT_STREQ(record->ProFileName, "");
  EXPECT_STREQ(record->GameFile, "");
}

TEST_F(ProfileFolder, TextsLongerThanTheirFieldAreCutToIt) {
  const std::string path = WriteProfile(0, "[Setting]\r\nProFileName=" + std::string(300, 'p') +
                                               "\r\nGameFile=" + std::string(2100, 'g') + "\r\n");
  auto record = SentinelRecord();
  ReadProfileFile(*record, files_, path);
  // One byte goes to the terminator: 249 characters and a NUL make 250 bytes, and 501 and a NUL
  // make 502. The sentinel prefill would expose a cut text that was left unterminated.
  EXPECT_EQ(std::string(record->ProFileName), std::string(249, 'p'));
  EXPECT_EQ(std::string(record->GameFile), std::string(501, 'g'));
}

TEST_F(ProfileFolder, ButtonRecordsAreTakenOnlyFromValidValues) {
  MacroKeyInfo macro{};
  macro.ButtonIndex = 5;
  macro.FunctionType = 16;
  macro.RepeatCount = 2;
  // Six bytes are the five letters and their NUL.
  std::memcpy(macro.MacroName, "Burst", 6);
  // The 460-byte record becomes 920 digits followed by two checksum digits, so the text has 922
  // characters and its last index is 921.
  const std::string good = EncodeStruct(&macro, sizeof macro);
  std::string nonHex = good;
  // Digit 10 lies in the record data, so this spoils a data byte and not the checksum.
  nonHex[10] = 'g';
  std::string wrongChecksum = good;
  // The replacement depends on the current digit so that the text is sure to change.
  wrongChecksum[921] = wrongChecksum[921] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string line;
    const void* expected;  // null: the record keeps its bytes
  };
  const MacroKeyInfo zero{};
  // Zero bytes sum to 0, so 922 zeros carry a valid checksum and overwrite the button with zeros.
  // The 920-character text has all the record digits but lacks the checksum. In the last case only
  // button 4 has a value, which must not reach button 5.
  const Case cases[] = {
      {"valid", "MacroKeyInfo5=" + good, &macro},
      {"922 zero digits", "MacroKeyInfo5=" + std::string(922, '0'), &zero},
      {"920 characters", "MacroKeyInfo5=" + good.substr(0, 920), nullptr},
      {"non-hex digit", "MacroKeyInfo5=" + nonHex, nullptr},
      {"wrong checksum", "MacroKeyInfo5=" + wrongChecksum, nullptr},
      {"absent", "MacroKeyInfo4=" + good, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = WriteProfile(1, "[Setting]\r\n" + c.line + "\r\n");
    // A new prefilled record per case keeps a button decoded earlier from hiding a rejected value.
    auto record = SentinelRecord();
    ReadProfileFile(*record, files_, path);
    const MacroKeyInfo& button = record->MacroKeyInfo[5];
    if (c.expected != nullptr) {
      EXPECT_EQ(std::memcmp(&button, c.expected, sizeof button), 0) << c.name;
    } else {
      EXPECT_TRUE(BytesAre(&button, sizeof button, kRecordSentinel)) << c.name;
    }
    // No case has a key for button 6, so its bytes also reveal a decode that runs past the end of
    // button 5.
    EXPECT_TRUE(BytesAre(&record->MacroKeyInfo[6], sizeof(MacroKeyInfo), kRecordSentinel))
        << c.name;
  }
}

// Answers every integer key with a number that tells which call it was.
class RecordingProfileFiles : public plat::ProfileFiles {
 public:
  static constexpr std::int32_t kFirstValue = 1000;

  std::uint32_t GetString(const char*, const char*, const char* key, const char*, char* buffer,
                          std::uint32_t) override {
    calls.push_back(std::string("text ") + key);
    // An empty text is returned as a terminated string of length 0, so the text fields get defined
    // contents.
    buffer[0] = '\0';
    return 0;
  }
  std::int32_t GetInt(const char*, const char*, const char* key, std::int32_t) override {
    calls.push_back(std::string("int ") + key);
    // The default argument is ignored. The first call returns 1000, the next 1001 and so on, so a
    // value found in a field names the read that filled it.
    return kFirstValue + integerCalls++;
  }
  bool GetStruct(const char*, const char*, const char* key, void*, std::uint32_t size) override {
    calls.push_back(std::string("struct ") + key + " " + std::to_string(size));
    // Reporting failure without touching the buffer lets the test check that a rejected struct
    // leaves the buttons as they were.
    return false;
  }
  bool WriteString(const char*, const char*, const char*, const char*) override {
    ADD_FAILURE() << "a profile file is never written";
    return false;
  }
  bool CanOpenForReading(const char*) override { return true; }

  std::vector<std::string> calls;
  std::int32_t integerCalls = 0;
};

TEST(ProfileFile, KeysAreReadInTheirOrderIntoTheirFields) {
  struct Key {
    const char* name;
    int count;
  };
  // The order of this list is part of the expectation. A count above 1 stands for keys with the
  // suffixes 0 to count - 1, so LedDPIColor expands to LedDPIColor0 through LedDPIColor3.
  // Inserting a key shifts the numbers passed to nth for all keys after it.
  const Key integerKeys[] = {
      {"DbleClickSpeed", 1},
      {"ScrollWheelSpeed", 1},
      {"ScrollWheelFlag", 1},
      {"MouseSpeed", 1},
      {"Acceleration", 1},
      {"AccelerationFlag", 1},
      {"MouseTrails", 1},
      {"bMouseTrails", 1},
      {"TiltSpeed", 1},
      {"PollingRate", 1},
      {"MediaOption", 1},
      {"Orientation", 1},
      {"XYSynchronous", 1},
      {"Sensitivity_X", 1},
      {"Sensitivity_Y", 1},
      {"Cpi_X", 1},
      {"Cpi_Y", 1},
      {"XYCpiFlag", 1},
      {"LedDPIColor", 4},
      {"CpiLevel_X", 8},
      {"CpiLevel_Y", 8},
      {"CpiStep", 1},
      {"ColorFlag", 1},
      {"LightSwitch", 1},
      {"LightType", 1},
      {"ColorOptions", 1},
      {"ColorType", 1},
      {"ClCustom", 1},
      {"DPIColor", 1},
      {"ColorChangeMode", 1},
      {"OTGSpeed", 1},
      {"HeartBFlag", 1},
      {"HeartBSpeed", 1},
      {"ClDPICustom", 8},
      {"DPIColorType", 8},
      {"dpiStepFlag", 8},
      {"dpibyDpiIndicator", 10},
      {"DpiIndicationType", 1},
  };
  std::vector<std::string> expected = {"text ProFileName", "text GameFile"};
  for (const Key& key : integerKeys) {
    for (int i = 0; i < key.count; ++i) {
      expected.push_back(std::string("int ") + key.name + (key.count > 1 ? std::to_string(i) : ""));
    }
  }
  for (int b = 0; b < 16; ++b)
    expected.push_back("struct MacroKeyInfo" + std::to_string(b) + " 460");

  RecordingProfileFiles files;
  auto record = SentinelRecord();
  ReadProfileFile(*record, files, "any.gmp");
  // Comparing the complete list catches a missing, repeated, additional or misplaced read.
  EXPECT_EQ(files.calls, expected);

  // The value of the n-th integer read, n counted from 0 in the list above.
  auto nth = [](int n) { return RecordingProfileFiles::kFirstValue + n; };
  EXPECT_EQ(record->DbleClickSpeed, nth(0));
  EXPECT_EQ(record->TiltSpeed, nth(8));
  EXPECT_EQ(record->PollingRate, nth(9));
  EXPECT_EQ(record->MediaOption, nth(10));
  EXPECT_EQ(record->XYCpiFlag, nth(17));
  EXPECT_EQ(record->LedDPIColor[0], nth(18));
  EXPECT_EQ(record->LedDPIColor[3], nth(21));
  EXPECT_EQ(record->CpiLevel_X[0], nth(22));
  EXPECT_EQ(record->CpiLevel_Y[7], nth(37));
  EXPECT_EQ(record->CpiStep, nth(38));
  EXPECT_EQ(record->ColorOptions, nth(42));
  EXPECT_EQ(record->ColorType, nth(43));
  EXPECT_EQ(record->ClCustom, nth(44));
  EXPECT_EQ(record->DPIColor, nth(45));
  EXPECT_EQ(record->ColorChangeMode, nth(46));
  EXPECT_EQ(record->HeartBSpeed, nth(49));
  EXPECT_EQ(record->ClDPICustom[0], nth(50));
  EXPECT_EQ(record->DPIColorType[7], nth(65));
  EXPECT_EQ(record->dpiStepFlag[7], nth(73));
  // Read 74 returns 1074, which is 0x432, so the byte field holds 0x32. The last read, number 84,
  // returns 1084 or 0x43C and leaves 0x3C.
  EXPECT_EQ(record->dpibyDpiIndicator[0], nth(74) & 0xFF);
  EXPECT_EQ(record->dpibyDpiIndicator[9], nth(83) & 0xFF);
  EXPECT_EQ(record->DpiIndicationType, nth(84) & 0xFF);

  // Every field byte from DbleClickSpeed up to the buttons was written (no
  // value here has a byte equal to the sentinel); the spare ones were not.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.get());
  // The values run from 0x3E8 to 0x43C, so their low bytes are 0xE8 to 0xFF and 0x00 to 0x3C and
  // their higher bytes 0, 3 or 4; none is 0x5A. The literal offsets below tie the test to the
  // record layout, so moving a field means updating them.
  for (std::size_t offset = offsetof(ProfileRecord, DbleClickSpeed);
       offset < offsetof(ProfileRecord, MacroKeyInfo); ++offset) {
    const bool spare =
        (offset >= 904 && offset < 908) || (offset >= 976 && offset < 1008) || offset == 1079;
    EXPECT_EQ(bytes[offset] == kRecordSentinel, spare) << "offset " << offset;
  }
  EXPECT_TRUE(BytesAre(record->MacroKeyInfo, sizeof record->MacroKeyInfo, kRecordSentinel));
}

TEST(ProfileDefaults, MakeDefaultProfileSetsEveryDefaultAndNothingElse) {
  auto record = SentinelRecord();
  MakeDefaultProfile(*record, 0);
  const ProfileRecord& r = *record;
  EXPECT_STREQ(r.ProFileName, "Default1");
  EXPECT_STREQ(r.GameFile, "");
  // The order here is the test's own: ColorType and PollingRate stand near the end, unlike in the
  // key list above. The index in a failure message refers to this array, so index 25 is
  // PollingRate.
  const std::int32_t scalars[] = {
      r.DbleClickSpeed, r.ScrollWheelSpeed, r.ScrollWheelFlag, r.MouseSpeed,
      r.Acceleration,   r.AccelerationFlag, r.MouseTrails,     r.bMouseTrails,
      r.TiltSpeed,      r.MediaOption,      r.Orientation,     r.XYSynchronous,
      r.Sensitivity_X,  r.Sensitivity_Y,    r.Cpi_X,           r.Cpi_Y,
      r.XYCpiFlag,      r.CpiStep,          r.ColorFlag,       r.LightSwitch,
      r.LightType,      r.ColorOptions,     r.ClCustom,        r.DPIColor,
      r.ColorType,      r.PollingRate,      r.OTGSpeed,        r.HeartBFlag,
      r.HeartBSpeed};
  const std::int32_t expectedScalars[] = {500, 3,  0,          10, 10, 0, 4,  0, 3, 0,
                                          0,   1,  10,         10, 0,  0, 0,  2, 0, 2,
                                          2,   18, 0x00FF0000, 0,  0,  3, 10, 1, 20};
  // Both arrays need the same length, or the loop could index past the shorter one.
  ASSERT_EQ(sizeof scalars, sizeof expectedScalars);
  for (std::size_t i = 0; i < std::size(scalars); ++i)
    EXPECT_EQ(scalars[i], expectedScalars[i]) << i;

  const std::int32_t levels[8] = {8, 16, 24, 32, 40, 64, 100, 320};
  const std::int32_t colors[8] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF,
                                  0x00FF00FF, 0x00FFFF00, 0x000061FF, 0x00FFFFFF};
  const std::uint8_t indicators[10] = {1, 2, 3, 4, 4, 5, 5, 6, 6, 0};
  EXPECT_EQ(std::memcmp(r.CpiLevel_X, levels, sizeof levels), 0);
  EXPECT_EQ(std::memcmp(r.CpiLevel_Y, levels, sizeof levels), 0);
  EXPECT_EQ(std::memcmp(r.ClDPICustom, colors, sizeof colors), 0);
  EXPECT_EQ(std::memcmp(r.dpibyDpiIndicator, indicators, sizeof indicators), 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r.DPIColorType[i], 1);
    EXPECT_EQ(r.dpiStepFlag[i], 1);
    // MakeDefaultProfile clears SpareWords, but it leaves SpareWord and Reserved0 alone, as
    // checked below.
    EXPECT_EQ(r.SpareWords[i], 0);
  }
  EXPECT_EQ(r.DpiIndicationType, 1);

  // These fields keep whatever the caller had in them, so a caller that needs a fully defined
  // record has to clear it first, as DefaultOf does.
  EXPECT_TRUE(BytesAre(&r.ColorChangeMode, 4, kRecordSentinel));
  EXPECT_TRUE(BytesAre(r.LedDPIColor, sizeof r.LedDPIColor, kRecordSentinel));
  EXPECT_TRUE(BytesAre(&r.SpareWord, 4, kRecordSentinel));
  EXPECT_EQ(r.Reserved0, kRecordSentinel);

  // The index is the button number: button 3 gets function 8 and button 14 gets function 9. The
  // memcmp covers the whole button, so all its other bytes must have been set to zero over the
  // sentinel.
  const std::uint8_t functions[16] = {1, 2, 3, 8, 7, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10};
  for (int b = 0; b < 16; ++b) {
    MacroKeyInfo expected{};
    expected.ButtonIndex = static_cast<std::uint8_t>(b);
    expected.FunctionType = functions[b];
    EXPECT_EQ(std::memcmp(&r.MacroKeyInfo[b], &expected, sizeof expected), 0) << b;
  }

  // Index 4 gives the name "Default5", and calling it on a record already filled replaces the old
  // name.
  MakeDefaultProfile(*record, 4);
  EXPECT_STREQ(record->ProFileName, "Default5");
}

// The file number is used unchanged, so profile index 0 lives in Default0.gmp although its default
// name is "Default1". The folder has to end with its separator, as none is added.
TEST(ProfilePaths, ProfileFileOfEachNumber) {
  EXPECT_EQ(ProfileFilePath("C:\\Program Files\\QMX\\", 0),
            "C:\\Program Files\\QMX\\config\\Default0.gmp");
  EXPECT_EQ(ProfileFilePath("C:\\QMX\\", 4), "C:\\QMX\\config\\Default4.gmp");
}

TEST_F(ProfileFolder, ProfileFileExistsOnlyForReadableFiles) {
  // An empty file counts as existing. Writing it also creates the config folder, which the
  // create_directory call below needs as its parent.
  const std::string path = WriteProfile(3, "");
  EXPECT_TRUE(ProfileFileExists(files_, path));
  EXPECT_TRUE(ProfileFileExists(files_, ProfileFilePath(appFolder_, 3)));
  EXPECT_FALSE(ProfileFileExists(files_, ProfileFilePath(appFolder_, 2)));
  std::filesystem::create_directory(folder_ + "/config/Default1.gmp");
  EXPECT_FALSE(ProfileFileExists(files_, ProfileFilePath(appFolder_, 1))) << "a folder";
}

}  // namespace
