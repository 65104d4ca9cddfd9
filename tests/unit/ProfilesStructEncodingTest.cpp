/*
 * Checks the text form in which binary records are kept in INI files: two upper-case hex digits
 * per byte, then two digits for the low 8 bits of the byte sum. EncodeStruct produces the text and
 * DecodeStruct accepts it only with the exact length, valid digits and a matching checksum. The
 * output buffers are prefilled, which shows that a rejected text leaves the destination unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "inifiles/StructEncoding.h"
#include "profiles/ProfileData.h"

namespace {

TEST(StructEncoding, EncodesUpperCaseDigitsAndTheChecksum) {
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7B};
  // 0x0A + 0xFF + 0x7B = 0x184: checksum 0x84.
  EXPECT_EQ(EncodeStruct(bytes, sizeof bytes), "000AFF7B84");
  // With no bytes the sum is 0, so only the checksum digits remain.
  EXPECT_EQ(EncodeStruct(bytes, 0), "00");
}

TEST(StructEncoding, ZeroButtonRecordIs922ZeroDigits) {
  const MacroKeyInfo zero{};
  EXPECT_EQ(EncodeStruct(&zero, sizeof zero), std::string(922, '0'));

  MacroKeyInfo decoded;
  // The prefill keeps a decode that returns true without writing from passing.
  std::memset(&decoded, 0x5A, sizeof decoded);
  ASSERT_TRUE(DecodeStruct(std::string(922, '0').c_str(), &decoded, sizeof decoded));
  EXPECT_EQ(std::memcmp(&decoded, &zero, sizeof zero), 0);
}

TEST(StructEncoding, RoundTripsEveryByteValue) {
  std::vector<std::uint8_t> bytes(256);
  // The bytes 0 to 255 sum to 32640, or 0x7F80, so the checksum is 0x80 and the sum has to wrap
  // past 8 bits many times.
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint8_t> decoded(256, 0);
  ASSERT_TRUE(DecodeStruct(EncodeStruct(bytes.data(), 256).c_str(), decoded.data(), 256));
  EXPECT_EQ(decoded, bytes);
}

TEST(StructEncoding, DecodeRejectsAnythingButTheExactForm) {
  const std::uint8_t record[4] = {0x12, 0x34, 0xAB, 0xCD};
  // The sum 0x12 + 0x34 + 0xAB + 0xCD is 0x1BE, so the text ends in "BE".
  const std::string good = EncodeStruct(record, sizeof record);  // "1234ABCD" + checksum
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  std::string badChecksum = good;
  badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
  // The leading "00" adds nothing to the sum, so that text has a matching checksum and only its
  // length gives it away. The sign and blank cases rule out lenient number parsing.
  const Case cases[] = {
      {"as encoded", good, true},
      {"lower-case digits", "1234abcd" + good.substr(8), true},
      {"one byte short", good.substr(2), false},
      {"one digit short", good.substr(1), false},
      {"one digit more", good + "0", false},
      {"one byte more", "00" + good, false},
      {"wrong checksum", badChecksum, false},
      {"non-hex digit", "12G4ABCD" + good.substr(8), false},
      {"sign", "-234ABCD" + good.substr(8), false},
      {"blank", "1234ABC " + good.substr(8), false},
      {"non-hex checksum", good.substr(0, 8) + "ZZ", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(DecodeStruct(c.text.c_str(), out, sizeof out), c.valid) << c.name;
    const std::uint8_t untouched[4] = {9, 9, 9, 9};
    // A wrong checksum is known only after the last digit, yet none of the four bytes may have
    // changed by then.
    EXPECT_EQ(std::memcmp(out, c.valid ? record : untouched, 4), 0) << c.name;
  }
  std::uint8_t out[4] = {};
  EXPECT_FALSE(DecodeStruct(nullptr, out, sizeof out));
}

TEST(StructEncoding, ButtonRecordValuesOf920CharactersOrWithBadDigitsAreInvalid) {
  MacroKeyInfo record{};
  record.ButtonIndex = 5;
  record.FunctionType = 16;
  std::memcpy(record.MacroName, "Reload", 7);
  const std::string good = EncodeStruct(&record, sizeof record);
  ASSERT_EQ(good.size(), 922u);

  std::string nonHex = good;
  nonHex[100] = 'x';
  std::string wrongChecksum = good;
  // Picks a digit that differs from the current one, so the checksum is sure to be wrong.
  wrongChecksum[921] = wrongChecksum[921] == 'F' ? 'E' : 'F';
  for (const std::string& text : {good.substr(0, 920), nonHex, wrongChecksum}) {
    MacroKeyInfo out;
    std::memset(&out, 0x33, sizeof out);
    EXPECT_FALSE(DecodeStruct(text.c_str(), &out, sizeof out));
    EXPECT_EQ(out.ButtonIndex, 0x33);
  }
}

}  // namespace
