// `check` on a table of broken profile files: each fault with its exact
// message and line. The files start from a sound default profile, one line
// changed; line 1 is "[Setting]", then the keys in the order they are read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CliTestSupport.h"
#include "cli/ProfileFileText.h"
#include "inifiles/StructEncoding.h"
#include "profiles/ProfileStore.h"

namespace {

using cli_test::Qmxprofile;

std::string SoundText() {
  ProfileRecord record;
  std::memset(&record, 0, sizeof record);
  MakeDefaultProfile(record, 0);
  return ProfileFileText(record);
}

// The text with the line of `key` replaced by `line`, or removed when
// `line` is empty.
std::string WithLine(const std::string& key, const std::string& line) {
  std::string text = SoundText();
  const std::size_t start = text.find("\r\n" + key + "=") + 2;
  const std::size_t end = text.find("\r\n", start) + 2;
  text.replace(start, end - start, line.empty() ? "" : line + "\r\n");
  return text;
}

std::string ButtonValue(const MacroKeyInfo& record) { return EncodeStruct(&record, sizeof record); }

MacroKeyInfo Button(int b) {
  MacroKeyInfo record;
  std::memset(&record, 0, sizeof record);
  record.ButtonIndex = static_cast<std::uint8_t>(b);
  return record;
}

struct CheckCase {
  const char* what;
  std::string text;
  std::string expected;  // the output, each line after "FILE:"
};

TEST(QmxprofileCheck, ReportsEachFaultWithItsLine) {
  const std::string sound = ButtonValue(Button(5));
  std::string nonHex = sound;
  nonHex[16] = 'G';
  std::string badChecksum = sound;
  badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
  MacroKeyInfo tooManyActions = Button(2);
  tooManyActions.ActionCount = 41;
  MacroKeyInfo fullName = Button(7);
  std::memset(fullName.MacroName, 'M', sizeof fullName.MacroName);
  MacroKeyInfo badIndex = Button(0);
  badIndex.ButtonIndex = 16;

  const CheckCase cases[] = {
      {"a sound file", SoundText(), ""},
      {"report rate out of range", WithLine("PollingRate", "PollingRate=7"),
       "13: PollingRate: 7 is outside 0 to 3\n"},
      {"pointer speed below its range", WithLine("MouseSpeed", "MouseSpeed=0"),
       "7: MouseSpeed: 0 is outside 1 to 20\n"},
      {"a CPI level above 9 bits", WithLine("CpiLevel_X3", "CpiLevel_X3=512"),
       "29: CpiLevel_X3: 512 is outside 0 to 511\n"},
      {"a negative CPI level of the other axis", WithLine("CpiLevel_Y0", "CpiLevel_Y0=-1"),
       "34: CpiLevel_Y0: -1 is outside 0 to 511\n"},
      {"a level flag of 2", WithLine("dpiStepFlag7", "dpiStepFlag7=2"),
       "77: dpiStepFlag7: 2 is outside 0 to 1\n"},
      {"a colour with a top byte", WithLine("ClCustom", "ClCustom=0x01000000"),
       "48: ClCustom: 16777216 is outside a colour 0x00BBGGRR (0 to 0x00FFFFFF)\n"},
      {"a word for a number", WithLine("CpiStep", "CpiStep=abc"),
       "42: CpiStep: 'abc' is not a whole number; loads as 0\n"},
      {"a number with a tail", WithLine("CpiStep", "CpiStep=2x"),
       "42: CpiStep: '2x' is not a whole number; loads as 2\n"},
      {"a number beyond 32 bits", WithLine("Sensitivity_X", "Sensitivity_X=4294967306"),
       "17: Sensitivity_X: 4294967306 does not fit 32 bits; loads as 10\n"},
      {"a byte field above 255", WithLine("dpibyDpiIndicator0", "dpibyDpiIndicator0=258"),
       "78: dpibyDpiIndicator0: 258 does not fit its byte; loads as 2\n"},
      {"a key without a value", WithLine("TiltSpeed", "TiltSpeed="),
       "12: TiltSpeed: no value; loads as -1\n"},
      {"a missing key, reported at its section", WithLine("TiltSpeed", ""),
       "1: TiltSpeed: missing; loads as -1\n"},
      {"a missing key, reported at its section's header where that is not line 1",
       "; a comment\r\n\r\n" + WithLine("TiltSpeed", ""), "3: TiltSpeed: missing; loads as -1\n"},
      {"a name longer than its field",
       WithLine("ProFileName", "ProFileName=" + std::string(250, 'n')),
       "2: ProFileName: text of 250 characters is cut to 249\n"},
      {"a button record two digits short",
       WithLine("MacroKeyInfo5", "MacroKeyInfo5=" + sound.substr(2)),
       "94: MacroKeyInfo5: 920 characters, not 922; the record stays zeros\n"},
      {"a button record with a non-hex digit", WithLine("MacroKeyInfo5", "MacroKeyInfo5=" + nonHex),
       "94: MacroKeyInfo5: character 17 ('G') is not a hexadecimal digit; the record stays "
       "zeros\n"},
      {"a button record with a bad checksum",
       WithLine("MacroKeyInfo5", "MacroKeyInfo5=" + badChecksum),
       "94: MacroKeyInfo5: bad checksum; the record stays zeros\n"},
      {"a missing button record", WithLine("MacroKeyInfo15", ""),
       "1: MacroKeyInfo15: missing; the record stays zeros\n"},
      {"a macro of more actions than the record holds",
       WithLine("MacroKeyInfo2", "MacroKeyInfo2=" + ButtonValue(tooManyActions)),
       "91: MacroKeyInfo2.ActionCount: 41 is outside 0 to 40; 40 are used\n"},
      {"a macro name without an end",
       WithLine("MacroKeyInfo7", "MacroKeyInfo7=" + ButtonValue(fullName)),
       "96: MacroKeyInfo7.MacroName: fills all 20 bytes without an end; its text is cut\n"},
      {"a key written twice", SoundText() + "CpiStep=9\r\n",
       "105: CpiStep: repeated; only line 42 is read\n"},
      {"a second section of the same name", SoundText() + "[setting]\r\nPollingRate=1\r\n",
       "106: PollingRate: repeated; only line 13 is read\n"},
      {"a button number out of range",
       WithLine("MacroKeyInfo0", "MacroKeyInfo0=" + ButtonValue(badIndex)),
       "89: MacroKeyInfo0.ButtonIndex: 16 is outside 0 to 15\n"},
  };
  cli_test::ScratchFolder folder;
  const std::string path = folder.File("Default0.gmp");
  for (const CheckCase& row : cases) {
    SCOPED_TRACE(row.what);
    cli_test::WriteFile(path, row.text);
    const cli_test::Run run = Qmxprofile({"check", path});
    std::string expected;
    std::size_t from = 0;
    while (from < row.expected.size()) {
      const std::size_t end = row.expected.find('\n', from) + 1;
      expected += path + ":" + row.expected.substr(from, end - from);
      from = end;
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.exitCode, row.expected.empty() ? 0 : 1);
  }
}

TEST(QmxprofileCheck, EveryFileIsCheckedAndAnUnreadableOneIsAUsageError) {
  cli_test::ScratchFolder folder;
  const std::string good = folder.File("good.gmp");
  const std::string bad = folder.File("bad.gmp");
  cli_test::WriteFile(good, SoundText());
  cli_test::WriteFile(bad, WithLine("CpiStep", "CpiStep=8"));
  cli_test::Run run = Qmxprofile({"check", bad, good, bad});
  EXPECT_EQ(run.exitCode, 1);
  const std::string line = bad + ":42: CpiStep: 8 is outside 0 to 7\n";
  EXPECT_EQ(run.out, line + line);

  // 2 wins over 1 whichever comes first.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", bad, folder.File("missing.gmp")},
        std::vector<std::string>{"check", folder.File("missing.gmp"), bad}}) {
    SCOPED_TRACE(arguments[1]);
    run = Qmxprofile(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(run.err, folder.File("missing.gmp") + ": cannot be read\n");
  }
}

}  // namespace
