/*
 * Checks what IniFile returns and writes when it works through PortableProfileFiles on a real
 * file. Tests put raw bytes on disk and read them through IniFile, or write through IniFile and
 * compare the bytes left behind. The last test replaces the platform class with one that spoils
 * its buffer, to pin down what the caller's record holds after a failed struct read.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "inifiles/PortableProfileFiles.h"
#include "inifiles/StructEncoding.h"
#include "profiles/IniFile.h"

namespace {

class IniFileOnDisk : public ::testing::Test {
 protected:
  IniFileOnDisk() {
    char pattern[] = "/tmp/ini-file-XXXXXX";
    // mkdtemp writes the folder's final name into the array it is given, so pattern must be a
    // writable array and not a pointer to a literal.
    folder_ = mkdtemp(pattern);
  }
  ~IniFileOnDisk() override { std::filesystem::remove_all(folder_); }

  std::string Path() const { return folder_ + "/a.ini"; }
  void WriteFile(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the test reads it.
    std::ofstream(Path(), std::ios::binary) << bytes;
  }
  std::string ReadFile() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  plat::PortableProfileFiles files_;
  std::string folder_;
};

TEST_F(IniFileOnDisk, GetStringHoldsAtMost2047Characters) {
  const std::string longValue(3000, 'x');
  WriteFile("[S]\r\nK=" + longValue + "\r\nJ=short\r\n");
  const IniFile ini(files_, Path());
  EXPECT_EQ(ini.GetString("S", "K", ""), std::string(2047, 'x'));
  EXPECT_EQ(ini.GetString("S", "J", ""), "short");
  EXPECT_EQ(ini.GetString("S", "absent", "fallback"), "fallback");
}

TEST_F(IniFileOnDisk, WriteIntWritesSignedDecimal) {
  const IniFile ini(files_, Path());
  for (std::int32_t value : {0, 7, -5, 2147483647, -2147483647 - 1}) {
    ASSERT_TRUE(ini.WriteInt("Setting", "Device", value));
    // Comparing the whole file shows that later rounds replace the value instead of adding a
    // second key.
    EXPECT_EQ(ReadFile(), "[Setting]\r\nDevice=" + std::to_string(value) + "\r\n");
    EXPECT_EQ(ini.GetInt("Setting", "Device", 99), value);
  }
}

TEST_F(IniFileOnDisk, EachCallSeesTheFileAsItIsNow) {
  const IniFile ini(files_, Path());
  EXPECT_EQ(ini.GetInt("S", "K", -1), -1);
  // The file first appears after ini was built and read once, so neither step may fix the answer.
  WriteFile("[S]\nK=3\n");
  EXPECT_EQ(ini.GetInt("S", "K", -1), 3);
  EXPECT_EQ(ini.Path(), Path());
}

TEST_F(IniFileOnDisk, GetStructFillsTheBufferOnlyForAValidValue) {
  const unsigned char record[3] = {1, 2, 3};
  WriteFile("[S]\nGood=" + EncodeStruct(record, 3) + "\nBad=01020300\n");
  const IniFile ini(files_, Path());
  unsigned char buffer[3] = {7, 7, 7};
  // Bad is read first, while the buffer still holds only sevens.
  EXPECT_FALSE(ini.GetStruct("S", "Bad", buffer, 3));
  EXPECT_EQ(buffer[0], 7);
  EXPECT_TRUE(ini.GetStruct("S", "Good", buffer, 3));
  EXPECT_EQ(std::memcmp(buffer, record, 3), 0);
}

// A platform function that fills its buffer before it finds the value invalid.
class ScribblingProfileFiles : public plat::PortableProfileFiles {
 public:
  // 0xEE occurs nowhere in the caller's record, so a stray copy would show.
  bool GetStruct(const char*, const char*, const char*, void* buffer, std::uint32_t size) override {
    std::memset(buffer, 0xEE, size);
    return false;
  }
};

TEST(IniFile, InvalidStructValueLeavesTheCallersRecordEvenIfThePlatformWroteIt) {
  ScribblingProfileFiles files;
  const IniFile ini(files, "unused.ini");
  unsigned char buffer[4] = {1, 2, 3, 4};
  EXPECT_FALSE(ini.GetStruct("S", "K", buffer, sizeof buffer));
  const unsigned char expected[4] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(buffer, expected, 4), 0);
}

}  // namespace
