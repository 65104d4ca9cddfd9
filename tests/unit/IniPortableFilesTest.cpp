/*
 * Pins down the INI rules of PortableProfileFiles: how names are matched, how text, numbers and
 * structs are converted, and which bytes a write may change. Most tests walk a table, replacing
 * one file's contents for each row and comparing the result with the row's expectation. WriteFile
 * and ReadFile reach the storage the parameter selects, so the same table serves both kinds. Tests
 * that depend on one kind of storage use a derived fixture, instantiated with that kind alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inifiles/PortableProfileFiles.h"
#include "inifiles/StructEncoding.h"

namespace {

// Every case runs on files on disk and on files held in memory (the
// parameter), which must behave alike.
class IniPortableFiles : public ::testing::TestWithParam<bool> {
 protected:
  IniPortableFiles() {
    char pattern[] = "/tmp/ini-portable-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/test.ini";
    // The mode is set before a test touches any file. The folder is made on disk in both modes,
    // because tests also ask about the folder itself and about files that must not appear in it.
    if (InMemory()) files_.KeepFilesInMemory();
  }
  ~IniPortableFiles() override { std::filesystem::remove_all(folder_); }

  static bool InMemory() { return GetParam(); }

  void WriteFile(const std::string& bytes) {
    if (InMemory()) {
      files_.PutFile(path_, bytes);
    } else {
      std::ofstream(path_, std::ios::binary) << bytes;
    }
  }
  // On disk a missing file reads as an empty string, so a test that cares about the difference has
  // to check for existence separately.
  std::string ReadFile() {
    if (InMemory()) return files_.HeldFile(path_);
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads a value and checks the buffer rules on the way. The buffer has one byte more than the
  // callee is told about, and its '#' must survive. The returned count must equal the text's
  // length without the terminator. Size must be at least 1: with 0 nothing would be terminated,
  // and strlen would run past the buffer.
  std::string Get(const char* section, const char* key, const char* fallback = "dflt",
                  std::uint32_t size = 256, std::uint32_t* length = nullptr) {
    std::vector<char> buffer(size + 1, '#');
    const std::uint32_t copied =
        files_.GetString(path_.c_str(), section, key, fallback, buffer.data(), size);
    EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
    EXPECT_EQ(copied, std::strlen(buffer.data()));
    if (length != nullptr) *length = copied;
    return buffer.data();
  }

  // GoogleTest builds a new fixture for each test, so files held in memory do not carry over from
  // one test to the next.
  plat::PortableProfileFiles files_;
  std::string folder_;
  std::string path_;
};

// What only files on disk have: folders; and what only files in memory do.
class IniDiskFiles : public IniPortableFiles {};
class IniMemoryFiles : public IniPortableFiles {};

// An expected "dflt" means the lookup found no value, since that is the fallback Get passes when
// none is given.
struct StringCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::string expected;
};

TEST_P(IniPortableFiles, GetStringFindsValuesAsTheSystemFunctionDoes) {
  // The first match decides, even when it has no value: in "[S]\nK\nK=v\n" the bare K ends the
  // search and the default is returned. The same holds for sections, so a K in a second [S] is not
  // found. A line such as "[S" without its bracket opens no section. The row with a NUL passes its
  // length, 12, because a plain literal would end at the NUL.
  const StringCase cases[] = {
      {"plain", "[Setting]\r\nKey=Value\r\n", "Setting", "Key", "Value"},
      {"case of names", "[SETTING]\r\nkEy=Value\r\n", "setting", "KEY", "Value"},
      {"blanks in file", "  [Setting]\t\r\n \t Key \t= \t Value \t\r\n", "Setting", "Key", "Value"},
      {"blanks in names asked", "[Setting]\r\nKey=Value\r\n", " Setting\t", "\tKey ", "Value"},
      {"blanks inside value kept", "[S]\nK=a  b\n", "S", "K", "a  b"},
      {"LF lines", "[S]\nA=1\nK=v\n", "S", "K", "v"},
      {"CR lines", "[S]\rA=1\rK=v\r", "S", "K", "v"},
      {"last line without break", "[S]\r\nK=last", "S", "K", "last"},
      {"blank lines", "\r\n\r\n[S]\r\n\r\n\r\nK=v\r\n\r\n", "S", "K", "v"},
      {"equals in value", "[S]\nK=a=b\n", "S", "K", "a=b"},
      {"empty value", "[S]\nK=\n", "S", "K", ""},
      {"semicolon comment skipped", "[S]\n;K=comment\nK=real\n", "S", "K", "real"},
      {"comment is an entry of its own name", "[S]\n;K=comment\n", "S", ";K", "comment"},
      {"hash has no meaning", "[S]\n#K=1\nK=2\n", "S", "#K", "1"},
      {"line without equals hides a later key", "[S]\nK\nK=v\n", "S", "K", "dflt"},
      {"first of repeated keys", "[S]\nK=first\nK=second\n", "S", "K", "first"},
      {"only first of repeated sections", "[S]\nA=1\n[T]\n[S]\nK=3\n", "S", "K", "dflt"},
      {"first section still read", "[S]\nA=1\n[T]\n[S]\nK=3\n", "S", "A", "1"},
      {"key before any header", "K=top\n[S]\nA=1\n", "S", "K", "dflt"},
      {"other section", "[T]\nK=v\n", "S", "K", "dflt"},
      {"missing section", "[T]\nK=v\n", "X", "K", "dflt"},
      {"text after header", "[S] ; note\nK=v\n", "S", "K", "v"},
      {"blanks inside brackets trimmed", "[ S ]\nK=v\n", "S", "K", "v"},
      {"unclosed header is an entry", "[S\nK=v\n", "S", "K", "dflt"},
      {"double quotes stripped", "[S]\nK=\"quoted\"\n", "S", "K", "quoted"},
      {"single quotes stripped", "[S]\nK='single'\n", "S", "K", "single"},
      {"quoted blanks kept", "[S]\nK=\" a \"\n", "S", "K", " a "},
      {"one pair only", "[S]\nK=\"\"x\"\"\n", "S", "K", "\"x\""},
      {"mismatched quotes kept", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
      {"lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
      {"empty quotes", "[S]\nK=\"\"\n", "S", "K", ""},
      {"NUL ends a value", std::string("[S]\nK=ab\0cd\n", 12), "S", "K", "ab"},
  };
  for (const StringCase& c : cases) {
    WriteFile(c.file);
    EXPECT_EQ(Get(c.section, c.key), c.expected) << c.name;
  }
}

// The default is treated much like a value from the file, with its own rule for blanks: trailing
// spaces go, but the first character stays even if it is a space, so three spaces become one.
TEST_P(IniPortableFiles, GetStringDefaultRules) {
  WriteFile("[S]\nK=v\n");
  EXPECT_EQ(Get("S", "absent", "dflt  "), "dflt") << "trailing spaces removed";
  EXPECT_EQ(Get("S", "absent", "  dflt"), "  dflt") << "leading spaces kept";
  EXPECT_EQ(Get("S", "absent", "   "), " ") << "first character kept";
  EXPECT_EQ(Get("S", "absent", "\"q\""), "q") << "quotes stripped";
  EXPECT_EQ(Get("S", "absent", nullptr), "");
  EXPECT_EQ(Get("S", "", "dflt"), "dflt") << "empty key name";
}

TEST_P(IniPortableFiles, GetStringCutsToTheBuffer) {
  struct Case {
    std::string value;
    std::uint32_t size;
    std::string expected;
  };
  // The size counts the terminator, so size 4 leaves room for three characters. Quotes make the
  // cut less plain: for "abcd" in quotes, size 6 gives abcd, while size 5 gives only abc although
  // abcd and its terminator would fit.
  const Case cases[] = {
      {"abcdef", 4, "abc"},
      {"abc", 4, "abc"},
      {"abc", 1, ""},
      {"\"abcd\"", 4, "abc"},
      {"\"abcd\"", 6, "abcd"},
      // The closing quote is cut by the buffer and one more character goes.
      {"\"abcd\"", 5, "abc"},
      {"\"\"", 1, ""},
  };
  for (const Case& c : cases) {
    WriteFile("[S]\r\nK=" + c.value + "\r\n");
    std::uint32_t length = 0;
    EXPECT_EQ(Get("S", "K", "dflt", c.size, &length), c.expected) << c.value << " " << c.size;
    EXPECT_EQ(length, c.expected.size());
  }
  char untouched = 'x';
  // Called directly because Get cannot take size 0. With no room at all, not even a terminator may
  // be written.
  EXPECT_EQ(files_.GetString(path_.c_str(), "S", "K", "dflt", &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST_P(IniPortableFiles, MissingFileOrFolderGivesDefaults) {
  EXPECT_EQ(Get("S", "K", "dflt"), "dflt");
  EXPECT_EQ(files_.GetInt(path_.c_str(), "S", "K", 77), 77);
  unsigned char buffer[2] = {1, 2};
  EXPECT_FALSE(files_.GetStruct(path_.c_str(), "S", "K", buffer, sizeof buffer));
  const std::string inMissingFolder = folder_ + "/none/test.ini";
  char text[8];
  // The count is that of the default copied, here 1 for "d"; a missing folder is no different from
  // a missing key.
  EXPECT_EQ(files_.GetString(inMissingFolder.c_str(), "S", "K", "d", text, sizeof text), 1u);
  EXPECT_STREQ(text, "d");
  EXPECT_FALSE(files_.CanOpenForReading(path_.c_str()));
}

TEST_P(IniPortableFiles, GetIntConvertsAsTheSystemFunctionDoes) {
  struct Case {
    std::string value;
    std::int32_t expected;
  };
  // Conversion stops at the first character that does not fit, so "12abc" gives 12 and "0X1F"
  // gives 0, as only a small x marks hexadecimal. Leading zeros do not mean octal. Large numbers
  // wrap at 32 bits: 4294967295 becomes -1 and 4294967296 becomes 0. The fallback 77 separates an
  // absent value from text without digits, which gives 0. In the long rows, 25 zeros and 1234 make
  // exactly 29 characters and count in full, while 29 zeros push 1234 out of reach.
  const Case cases[] = {
      {"42", 42},
      {"+5", 5},
      {"-17", -17},
      {"12abc", 12},
      {"1 2", 1},
      {"1.5", 1},
      {"abc", 0},
      {"-", 0},
      {"\"15\"", 15},
      {"\" 15\"", 15},
      {"0x1F", 31},
      {"0x1f", 31},
      {"0X1F", 0},
      {"-0x10", -16},
      {"0x", 0},
      {"0o17", 15},
      {"0b101", 5},
      {"0b2", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967295", -1},
      {"4294967296", 0},
      // Only the first 29 characters of the value are converted.
      {std::string(29, '0') + "1234", 0},
      {std::string(25, '0') + "1234", 1234},
      // An empty value counts as absent.
      {"", 77},
      {"\"\"", 77},
  };
  for (const Case& c : cases) {
    WriteFile("[S]\nK=" + c.value + "\n");
    EXPECT_EQ(files_.GetInt(path_.c_str(), "S", "K", 77), c.expected) << c.value;
  }
  // A key without '=' has no value to convert, so it gets the fallback and not 0.
  WriteFile("[S]\nK\n");
  EXPECT_EQ(files_.GetInt(path_.c_str(), "S", "K", 77), 77) << "no '='";
  EXPECT_EQ(files_.GetInt(path_.c_str(), "S", "absent", -1), -1);
}

TEST_P(IniPortableFiles, GetStructDecodesTheValueAsItStands) {
  const unsigned char record[4] = {0x01, 0xAB, 0x00, 0xFF};
  const std::string encoded = EncodeStruct(record, sizeof record);
  struct Case {
    const char* name;
    std::string value;
    bool valid;
  };
  std::string lower = encoded;
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // a plain char may hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Blanks around the value are ignored, but quotes are not stripped as they are for text, so a
  // quoted record is refused. The digit count must match the size exactly: one too few or too many
  // fails.
  const Case cases[] = {
      {"upper case", encoded, true},
      {"lower case", lower, true},
      {"blanks around", " \t" + encoded + " ", true},
      {"quoted", "\"" + encoded + "\"", false},
      {"one digit short", encoded.substr(1), false},
      {"one digit more", encoded + "0", false},
      {"empty", "", false},
  };
  const unsigned char untouched[4] = {9, 9, 9, 9};
  for (const Case& c : cases) {
    WriteFile("[S]\r\nK=" + c.value + "\r\n");
    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(files_.GetStruct(path_.c_str(), "s", "k", buffer, sizeof buffer), c.valid) << c.name;
    // A refused value must leave all four nines in place, so a partial decode into the caller's
    // buffer would fail here.
    EXPECT_EQ(std::memcmp(buffer, c.valid ? record : untouched, 4), 0) << c.name;
  }
}

TEST_P(IniPortableFiles, GetStructReadsValuesLongerThanATextBuffer) {
  std::vector<unsigned char> record(1500);
  // The product is cut to a byte, so the pattern wraps: index 36 gives 252 and index 37 gives 3.
  // At two digits a byte the value takes at least 3000 characters.
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(i * 7);
  WriteFile("[S]\nK=" + EncodeStruct(record.data(), record.size()) + "\n");
  std::vector<unsigned char> buffer(record.size());
  ASSERT_TRUE(files_.GetStruct(path_.c_str(), "S", "K", buffer.data(), buffer.size()));
  EXPECT_EQ(buffer, record);
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST_P(IniPortableFiles, WriteStringEditsOnlyWhatItMust) {
  // A replaced value keeps the blanks before it and loses those after it: "K = old  " becomes "K =
  // new". A new key goes after the section's last line that is not blank, so empty lines before
  // the next header stay below it. Added lines end in CR LF even in a file with LF lines. If the
  // line before has no break, it gets one first; replacing a value on such a last line adds none.
  const WriteCase cases[] = {
      {"value replaced in place", "; top\n[S]\nK = old  \nJ=1\n", "S", "K", "new",
       "; top\n[S]\nK = new\nJ=1\n"},
      {"names matched without case", "[s]\r\nkey=1\r\n", "S", "KEY", "2", "[s]\r\nkey=2\r\n"},
      {"first key of first section", "[S]\nK=1\nK=2\n[S]\nK=3\n", "S", "K", "9",
       "[S]\nK=9\nK=2\n[S]\nK=3\n"},
      {"empty value filled", "[S]\nK=\nJ=1", "S", "K", "v", "[S]\nK=v\nJ=1"},
      {"key without equals", "[S]\n K \n", "S", "K", "v", "[S]\n K=v\n"},
      {"last line without break", "[S]\nK=old", "S", "K", "new", "[S]\nK=new"},
      {"key added after last line of section", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "K", "v",
       "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
      {"comment at end belongs to section", "[S]\nA=1\n; note\n\n[T]\n", "S", "K", "v",
       "[S]\nA=1\n; note\nK=v\r\n\n[T]\n"},
      {"key added to empty section", "[S]\n[T]\n", "S", "K", "v", "[S]\nK=v\r\n[T]\n"},
      {"key added where file has no final break", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\r\nK=v\r\n"},
      {"second section of the name ignored", "[S]\nA=1\n[T]\n[S]\nK=old\n", "S", "K", "v",
       "[S]\nA=1\nK=v\r\n[T]\n[S]\nK=old\n"},
      {"section added at end", "[S]\nA=1\n", "N", "K", "v", "[S]\nA=1\n[N]\r\nK=v\r\n"},
      {"section added after a break", "[S]\nA=1", "N", "K", "v", "[S]\nA=1\r\n[N]\r\nK=v\r\n"},
      {"section added to empty file", "", "N", "K", "v", "[N]\r\nK=v\r\n"},
      {"names written trimmed", "", " N ", " K ", "v", "[N]\r\nK=v\r\n"},
  };
  for (const WriteCase& c : cases) {
    WriteFile(c.before);
    EXPECT_TRUE(files_.WriteString(path_.c_str(), c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ReadFile(), c.after) << c.name;
  }
}

TEST_P(IniPortableFiles, WriteStringKeepsTheRestOfTheFileByteForByte) {
  // The text around the edited value mixes line breaks, bytes outside ASCII, control characters
  // and odd entries, with a UTF-8 byte order mark in front. Reading the file into lines and
  // writing it out again in a uniform way would change some of it.
  const std::string head = "\xEF\xBB\xBF; written by hand\r\n\r\n[Other]\nx = \"1\"\t\r\n";
  const std::string tail = "\r\n#odd line\n\x01\x7F\xFF=raw\n\n[Setting]\r\nDevice=0";
  // The expected edit turns "  Number\t=  7  " into "  Number\t=  13": the indent, the tab and the
  // blanks after '=' stay, and the two after the 7 go.
  WriteFile(head + "[MacroOSD]\r\n  Number\t=  7  " + tail);
  ASSERT_TRUE(files_.WriteString(path_.c_str(), "MacroOSD", "Number", "13"));
  EXPECT_EQ(ReadFile(), head + "[MacroOSD]\r\n  Number\t=  13" + tail);
}

TEST_P(IniDiskFiles, WriteStringCreatesTheFileButNotItsFolder) {
  ASSERT_TRUE(files_.WriteString(path_.c_str(), "Setting", "Device", "1"));
  EXPECT_EQ(ReadFile(), "[Setting]\r\nDevice=1\r\n");
  EXPECT_EQ(Get("Setting", "Device"), "1");

  const std::string inMissingFolder = folder_ + "/none/test.ini";
  EXPECT_FALSE(files_.WriteString(inMissingFolder.c_str(), "Setting", "Device", "1"));
  // A failed write must leave no folder behind either.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none"));
}

TEST_P(IniPortableFiles, WrittenValuesReadBack) {
  WriteFile("[S]\nA=1\n");
  ASSERT_TRUE(files_.WriteString(path_.c_str(), "S", "K", "  padded value"));
  ASSERT_TRUE(files_.WriteString(path_.c_str(), "T", "N", "-12"));
  // The leading blanks do not survive the round trip; a value that needs them has to be quoted, as
  // in the "quoted blanks kept" row.
  EXPECT_EQ(Get("S", "K"), "padded value");
  EXPECT_EQ(Get("S", "A"), "1");
  EXPECT_EQ(files_.GetInt(path_.c_str(), "T", "N", 0), -12);
}

TEST_P(IniDiskFiles, BackslashesAreFolderSeparators) {
  // The folder has to exist first, because writing does not create folders.
  std::filesystem::create_directory(folder_ + "/config");
  const std::string windowsPath = folder_ + "\\config\\a.ini";
  ASSERT_TRUE(files_.WriteString(windowsPath.c_str(), "S", "K", "v"));
  // On a POSIX system a backslash is an ordinary character in a file name, so without conversion
  // the write could succeed under a wrong name. Looking for the file by its path with slashes
  // rules that out.
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/config/a.ini"));
  EXPECT_TRUE(files_.CanOpenForReading(windowsPath.c_str()));
}

TEST_P(IniPortableFiles, CanOpenForReadingOnlyFiles) {
  WriteFile("");
  EXPECT_TRUE(files_.CanOpenForReading(path_.c_str())) << "empty file";
  // On Linux a folder can be opened for reading too, so a successful open alone does not prove
  // that the path is a file.
  EXPECT_FALSE(files_.CanOpenForReading(folder_.c_str())) << "folder";
  EXPECT_FALSE(files_.CanOpenForReading((folder_ + "/absent.ini").c_str()));
}

TEST_P(IniMemoryFiles, HeldFilesAreNeverOnDisk) {
  // Written with a stream of its own, since WriteFile would put the text into memory in this mode.
  std::ofstream(path_, std::ios::binary) << "[S]\nK=disk\n";
  EXPECT_EQ(Get("S", "K"), "dflt") << "a file on disk is not seen";
  EXPECT_FALSE(files_.CanOpenForReading(path_.c_str()));

  const std::string other = folder_ + "/held.ini";
  ASSERT_TRUE(files_.WriteString(other.c_str(), "S", "K", "v"));
  EXPECT_FALSE(std::filesystem::exists(other)) << "a file written is not put on disk";
  EXPECT_EQ(files_.HeldFile(other), "[S]\r\nK=v\r\n");

  // The file was stored under a path with a forward slash, so finding it here shows that both
  // spellings name the same held file.
  const std::string windowsPath = folder_ + "\\held.ini";
  EXPECT_TRUE(files_.CanOpenForReading(windowsPath.c_str())) << "backslashes separate folders";
  char text[8];
  files_.GetString(windowsPath.c_str(), "S", "K", "", text, sizeof text);
  EXPECT_STREQ(text, "v");
}

// The parameter is the answer InMemory() gives: false for disk, true for memory. The derived
// fixtures do not take over the tests of IniPortableFiles, so each needs its own line here, and
// giving one the other value would run its tests against the wrong storage.
INSTANTIATE_TEST_SUITE_P(OnDisk, IniPortableFiles, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(InMemory, IniPortableFiles, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(OnDisk, IniDiskFiles, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(InMemory, IniMemoryFiles, ::testing::Values(true));

}  // namespace
