// The portable INI parser (inifiles/PortableProfileFiles.cpp, which
// the monitor's native builds use instead of the system's profile
// functions) against the system's GetPrivateProfileStringA,
// GetPrivateProfileIntA, GetPrivateProfileStructA and
// WritePrivateProfileStringA, here Wine's: one corpus of INI files with the
// edge cases, every question asked of both, and the answers compared value
// for value. A disagreement is a fault of the portable parser unless the
// header of PortableProfileFiles.h lists it as a deliberate difference; those
// are marked below, each with the reason.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files.h"
#include "inifiles/PortableProfileFiles.h"

namespace e2e {
namespace {

std::string Quoted(const char* text) {
  return text == nullptr ? std::string("NULL") : "\"" + std::string(text) + "\"";
}

// Shows text on one line of plain ASCII: line breaks, tabs and bytes outside 0x20 to 0x7E become
// escapes. AskString and ReadBack build their answers with it, so the escapes are part of what is
// compared and not only of the report.
std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  // Both the limit and the cut count characters of the escaped form, while the number in brackets
  // counts the bytes before escaping: a read of 2,047 letters L shows 60 of them and then
  // ...(2047).
  if (shown.size() > 80) shown = shown.substr(0, 60) + "...(" + std::to_string(text.size()) + ")";
  return shown;
}

std::string Repeated(char c, std::size_t count) { return std::string(count, c); }

// A record of `size` bytes in the structure encoding, with its checksum.
std::string StructText(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  unsigned sum = 0;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    sum += b;
  }
  // The checksum is the low byte of the sum, so carries are dropped: 12 AB 00 FF add up to 1BC,
  // and the text becomes 12AB00FFBC. A record of n bytes therefore takes 2 * n + 2 digits.
  text += kDigits[(sum >> 4) & 15];
  text += kDigits[sum & 15];
  return text;
}

// ------------------------------------------------------------------ corpus

struct CorpusFile {
  // Questions, DocumentedDifferences and the write cases pick files by this name, so a rename has
  // to be made there too.
  std::string name;
  std::string bytes;
  // The sections and keys asked of this file; each is also asked in upper
  // case and with blanks around it.
  std::vector<std::string> sections;
  // Every key is asked in every section of the list, also where the file lacks it. A file with
  // either list empty gives no questions.
  std::vector<std::string> keys;
};

std::vector<CorpusFile> Corpus() {
  std::vector<CorpusFile> corpus;
  // Longer than the largest buffer of the questions, 2,048 bytes, so even that read has to cut the
  // value.
  const std::string longValue = Repeated('L', 3000);

  // CRLF, with most of the cases in one section.
  corpus.push_back({"main.ini",
                    "[Setting]\r\n"
                    "Name=Value\r\n"
                    "CaseKey=Mixed Case\r\n"
                    "  Spaced Key  =   spaced value   \r\n"
                    "\tTabbed\t=\tTab value\t\r\n"
                    "Empty=\r\n"
                    "Blank=    \r\n"
                    "Double=\"double quoted\"\r\n"
                    "Single='single quoted'\r\n"
                    "OpenQuote=\"open only\r\n"
                    "MixedQuotes=\"mixed'\r\n"
                    "InnerQuotes=a \"b\" c\r\n"
                    "QuotedBlanks=\"  inside  \"\r\n"
                    "OnlyQuotes=\"\"\r\n"
                    "OneQuote=\"\r\n"
                    "FourChars=\"abcd\"\r\n"
                    "FiveChars=\"abcde\"\r\n"
                    "ThreeChars=\"abc\"\r\n"
                    "NoEquals\r\n"
                    ";Comment=1\r\n"
                    "#Hash=2\r\n"
                    "  ; Indented=3\r\n"
                    "Repeated=first\r\n"
                    "Repeated=second\r\n"
                    "Int=42\r\n"
                    "IntNegative=-17\r\n"
                    "IntPlus=+17\r\n"
                    "IntTrailing=12abc\r\n"
                    "IntHex=0x1F\r\n"
                    "IntHexUpper=0X1F\r\n"
                    "IntHexNegative=-0x10\r\n"
                    "IntOctal=0o17\r\n"
                    "IntBinary=0b101\r\n"
                    "IntLeadingZeros=00012\r\n"
                    "IntHuge=99999999999\r\n"
                    "IntNegativeHuge=-4294967297\r\n"
                    "IntMax=2147483647\r\n"
                    "IntOverflow=2147483648\r\n"
                    "IntUnsignedMax=4294967295\r\n"
                    "IntInnerBlank=7 8\r\n"
                    "IntText=abc\r\n"
                    "IntSignOnly=-\r\n"
                    "IntQuoted=\"55\"\r\n"
                    "IntEmptyQuotes=\"\"\r\n"
                    "IntLong=1234567890123456789012345678901234567890\r\n"
                    "IntLongZeros=000000000000000000000000000000123\r\n"
                    "Long=" +
                        longValue +
                        "\r\n"
                        "Equals=a=b=c\r\n"
                        "=NoName\r\n"
                        "[setting]\r\n"
                        "Repeated=in the repeated section\r\n"
                        "Later=only in the repeated section\r\n"
                        "[ Spaced Section ]\r\n"
                        "Key=in the spaced section\r\n"
                        "[Other]\r\n"
                        "Name=other value\r\n"
                        "[Bracket]Trailing\r\n"
                        "Key=after a header with text\r\n"
                        "[a]b]\r\n"
                        "Key=in a]b\r\n"
                        "[NoClose\r\n"
                        "Key=after an unclosed header\r\n"
                        "[]\r\n"
                        "Key=in the empty section\r\n",
                    {"Setting", "Other", "Spaced Section", " Spaced Section ", "Bracket", "a]b",
                     "a", "NoClose", "[NoClose", "", "Missing"},
                    {"Name",
                     "CaseKey",
                     "Spaced Key",
                     "Tabbed",
                     "Empty",
                     "Blank",
                     "Double",
                     "Single",
                     "OpenQuote",
                     "MixedQuotes",
                     "InnerQuotes",
                     "QuotedBlanks",
                     "OnlyQuotes",
                     "OneQuote",
                     "FourChars",
                     "FiveChars",
                     "ThreeChars",
                     "NoEquals",
                     ";Comment",
                     "Comment",
                     "#Hash",
                     "; Indented",
                     "Repeated",
                     "Later",
                     "Int",
                     "IntNegative",
                     "IntPlus",
                     "IntTrailing",
                     "IntHex",
                     "IntHexUpper",
                     "IntHexNegative",
                     "IntOctal",
                     "IntBinary",
                     "IntLeadingZeros",
                     "IntHuge",
                     "IntNegativeHuge",
                     "IntMax",
                     "IntOverflow",
                     "IntUnsignedMax",
                     "IntInnerBlank",
                     "IntText",
                     "IntSignOnly",
                     "IntQuoted",
                     "IntEmptyQuotes",
                     "IntLong",
                     "IntLongZeros",
                     "Long",
                     "Equals",
                     "Key",
                     "",
                     "Absent"}});

  // LF only, keys before the first header, and a last line without a line
  // break.
  corpus.push_back({"lf.ini",
                    "Top=before any header\n"
                    "[A]\n"
                    "k=v\n"
                    "\n"
                    "   \n"
                    "Spaced = x \n"
                    "[B]\n"
                    "last=final",
                    {"", "A", "B"},
                    {"Top", "k", "Spaced", "last", "Absent"}});

  // CR only and mixed line breaks.
  corpus.push_back({"cr.ini",
                    "[A]\rone=1\rtwo=2\r\n[B]\nthree=3\r\rfour=4\n\r",
                    {"A", "B"},
                    {"one", "two", "three", "four"}});

  // A last line that is a key without a value, without a line break.
  corpus.push_back({"trailing.ini", "[S]\r\nk=v\r\nend=", {"S"}, {"k", "end"}});
  corpus.push_back({"trailing2.ini", "[S]\r\nk=v\r\nNoValueAtEnd", {"S"}, {"k", "NoValueAtEnd"}});

  // An empty file.
  corpus.push_back({"empty.ini", "", {"S", ""}, {"k"}});

  // Sources of the write cases only (nothing is asked of them).
  corpus.push_back({"plain.ini",
                    "[Setting]\r\n"
                    "Name=Value\r\n"
                    "CaseKey=Mixed Case\r\n"
                    "  Spaced Key  =   spaced value   \r\n"
                    "\tTabbed\t=\tTab value\t\r\n"
                    "Empty=\r\n"
                    "Double=\"double quoted\"\r\n"
                    "NoEquals\r\n"
                    ";Comment=1\r\n"
                    "#Hash=2\r\n"
                    "Repeated=first\r\n"
                    "Repeated=second\r\n"
                    "\r\n"
                    "[setting]\r\n"
                    "Repeated=in the repeated section\r\n"
                    "[Other]\r\n"
                    "Name=other value\r\n"
                    "\r\n",
                    {},
                    {}});
  corpus.push_back({"spaced.ini", "[ Spaced Section ]\r\nKey=v\r\n[Next]\r\nk=1\r\n", {}, {}});
  corpus.push_back({"emptyname.ini", "[a]\r\nk=1\r\n[]\r\nk=2\r\n", {}, {}});

  // Structure values (asked with sizes 4, 2 and 460).
  const std::vector<unsigned char> four = {0x12, 0xAB, 0x00, 0xFF};
  const std::string valid = StructText(four);  // 10 digits
  std::string lower = valid;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  std::string wrongSum = valid;
  // The last digit belongs to the checksum: BC becomes B0, while the data stays whole. The
  // comparison with '0' makes sure that the digit really changes.
  wrongSum[9] = wrongSum[9] == '0' ? '1' : '0';
  std::string nonHexSameBytes = StructText({0x12, 0xAB, 0x00, 0xFF});
  // The text becomes 12ABG0FFBC. Counted as 16, G makes the third byte 16 * 16 + 0 = 256, which is
  // 0 in eight bits, so the checksum BC still holds and only a check of the digits themselves can
  // refuse the value.
  nonHexSameBytes[4] = 'G';  // the high digit of a 0 byte: 'G' as 16 gives 0 again
  std::string nonHexOther = valid;
  nonHexOther[1] = 'Z';
  std::vector<unsigned char> big(460);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7 + 3);
  // Sizes 4, 2 and 460 call for 10, 6 and 922 digits. Around the valid ten, the values have 8, 9,
  // 11 and 12 digits; InnerBlank keeps the length of ten but has a blank in place of the fifth
  // digit: 12AB 0FFBC.
  corpus.push_back({"structs.ini",
                    "[S]\r\n"
                    "Valid=" +
                        valid +
                        "\r\n"
                        "Lower=" +
                        lower +
                        "\r\n"
                        "WrongSum=" +
                        wrongSum +
                        "\r\n"
                        "Short=" +
                        valid.substr(0, 8) +
                        "\r\n"
                        "OneShort=" +
                        valid.substr(0, 9) +
                        "\r\n"
                        "OneLong=" +
                        valid +
                        "0\r\n"
                        "TwoLong=" +
                        valid +
                        "00\r\n"
                        "NonHexSameBytes=" +
                        nonHexSameBytes +
                        "\r\n"
                        "NonHexOther=" +
                        nonHexOther +
                        "\r\n"
                        "Quoted=\"" +
                        valid +
                        "\"\r\n"
                        "Blanks=   " +
                        valid +
                        "   \r\n"
                        "InnerBlank=" +
                        valid.substr(0, 4) + " " + valid.substr(5) +
                        "\r\n"
                        "Empty=\r\n"
                        "Zeros=0000\r\n"
                        "Big=" +
                        StructText(big) +
                        "\r\n"
                        "NoValue\r\n",
                    {"S", "s"},
                    {"Valid", "Lower", "WrongSum", "Short", "OneShort", "OneLong", "TwoLong",
                     "NonHexSameBytes", "NonHexOther", "Quoted", "Blanks", "InnerBlank", "Empty",
                     "Zeros", "Big", "NoValue", "Absent"}});

  return corpus;
}

// ------------------------------------------------------------------ the two sides

// One side of the comparison: the system's functions or the portable parser.
struct Side {
  // The result is the count of characters that the side reports. The path stands first here, while
  // the system's functions take it last.
  std::function<std::uint32_t(const char*, const char*, const char*, const char*, char*,
                              std::uint32_t)>
      getString;
  std::function<std::int32_t(const char*, const char*, const char*, std::int32_t)> getInt;
  std::function<bool(const char*, const char*, const char*, void*, std::uint32_t)> getStruct;
  std::function<bool(const char*, const char*, const char*, const char*)> writeString;
};

// Wraps the system's functions in the common signatures. They need full paths, since the system
// looks for a bare file name in the Windows folder.
Side SystemSide() {
  Side side;
  side.getString = [](const char* path, const char* section, const char* key, const char* fallback,
                      char* buffer, std::uint32_t size) {
    return static_cast<std::uint32_t>(
        GetPrivateProfileStringA(section, key, fallback, buffer, size, path));
  };
  side.getInt = [](const char* path, const char* section, const char* key, std::int32_t fallback) {
    // The system's result is unsigned: -17 comes as 4294967279 and turns back into -17 here, so
    // that AskInt writes it with its sign.
    return static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, fallback, path));
  };
  side.getStruct = [](const char* path, const char* section, const char* key, void* buffer,
                      std::uint32_t size) {
    return GetPrivateProfileStructA(section, key, buffer, size, path) != FALSE;
  };
  side.writeString = [](const char* path, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, path) != FALSE;
  };
  return side;
}

Side PortableSide() {
  // One parser object serves every Side made here, in both tests. Being static, it needs no
  // capture in the lambdas below and outlives the Side that holds them; a plain local captured by
  // reference would be gone by the time they run.
  static plat::PortableProfileFiles files;
  Side side;
  side.getString = [](const char* path, const char* section, const char* key, const char* fallback,
                      char* buffer, std::uint32_t size) {
    return files.GetString(path, section, key, fallback, buffer, size);
  };
  side.getInt = [](const char* path, const char* section, const char* key, std::int32_t fallback) {
    return files.GetInt(path, section, key, fallback);
  };
  side.getStruct = [](const char* path, const char* section, const char* key, void* buffer,
                      std::uint32_t size) {
    return files.GetStruct(path, section, key, buffer, size);
  };
  side.writeString = [](const char* path, const char* section, const char* key, const char* value) {
    return files.WriteString(path, section, key, value);
  };
  return side;
}

// ------------------------------------------------------------------ questions

struct Question {
  std::string file;  // file name in the corpus folder (may not exist)
  std::string section;
  std::string key;
  // Not only a label for the report: FindDocumented compares the start of this text with its
  // prefixes, so the wording in Questions and in DocumentedDifferences has to change together.
  std::string op;  // "GetString(size 5, default "x")", ...
  std::function<std::string(const Side&, const std::string& path)> ask;
};

// Asks for a string into a buffer of `size` bytes and reports the returned length and the text
// found, so a wrong count beside the right text is a disagreement too. For Name=Value and size 5
// the system keeps four characters: length 4, "Valu".
std::string AskString(const Side& side, const std::string& path, const std::string& section,
                      const std::string& key, const char* fallback, std::uint32_t size) {
  // The fill byte shows as \x7F in the answer if a side leaves bytes unwritten before the
  // terminator or writes no terminator. The eight bytes more than `size` lie beyond what the side
  // is told it has.
  std::vector<char> buffer(size + 8, '\x7F');
  const std::uint32_t length =
      side.getString(path.c_str(), section.c_str(), key.c_str(), fallback, buffer.data(), size);
  const std::string text(buffer.data(), strnlen(buffer.data(), size));
  return "length " + std::to_string(length) + ", \"" + Printable(text) + "\"";
}

std::string AskInt(const Side& side, const std::string& path, const std::string& section,
                   const std::string& key, std::int32_t fallback) {
  return std::to_string(side.getInt(path.c_str(), section.c_str(), key.c_str(), fallback));
}

// Answers "invalid" when the side refuses, without a look at the buffer; otherwise the bytes in
// hexadecimal, such as "valid 12 AB 00 FF" for size 4. A longer record than 12 bytes shows its
// first 12 and a hash over the whole.
std::string AskStruct(const Side& side, const std::string& path, const std::string& section,
                      const std::string& key, std::uint32_t size) {
  // Bytes that a side leaves untouched though it reports success show up as EE, instead of a zero
  // that could pass for data.
  std::vector<unsigned char> buffer(size, 0xEE);
  const bool valid =
      side.getStruct(path.c_str(), section.c_str(), key.c_str(), buffer.data(), size);
  if (!valid) return "invalid";
  std::string text = "valid";
  for (std::size_t i = 0; i < buffer.size() && i < 12; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", buffer[i]);
    text += hex;
  }
  if (buffer.size() > 12) {
    unsigned sum = 0;
    for (unsigned char b : buffer) sum = sum * 31 + b;
    text += " ... hash " + std::to_string(sum);
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// Makes the list of questions without asking any of them. Each file, section and key gives 17
// questions (4 sizes, 10 defaults, 2 numbers, 1 record), or 19 in structs.ini with its 3 record
// sizes. For cr.ini that is 2 sections by 4 keys, plus 4 keys in 2 other spellings: 16 times 17,
// or 272.
std::vector<Question> Questions(const std::vector<CorpusFile>& corpus) {
  std::vector<Question> questions;
  // The questions run after this function has returned, so the inner lambdas copy what they use; a
  // reference to a loop variable or to the parameters would dangle by then.
  auto add = [&](const std::string& file, const std::string& section, const std::string& key,
                 bool structs) {
    // Size 1 has room for the terminator alone and size 2 for one character. At size 5, four fit:
    // the quoted values abc, abcd and abcde of main.ini lie just below, at and just above that
    // limit.
    for (std::uint32_t size : {1u, 2u, 5u, 2048u}) {
      questions.push_back({file, section, key, "GetString(size " + std::to_string(size) + ")",
                           [=](const Side& side, const std::string& path) {
                             return AskString(side, path, section, key, "dflt", size);
                           }});
    }
    struct Default {
      // The lambdas keep only the pointer and not the characters, so a default has to be a string
      // literal or null.
      const char* text;
      std::uint32_t size;
    };
    // The defaults try blanks at either end, quotes and null. The text "qd" has four characters
    // with its quotes and two without: size 3 is just enough for the bare letters and the
    // terminator, while size 4 still cannot hold the quoted form.
    const Default defaults[] = {{"dflt   ", 2048}, {"\"qd\"", 2048}, {"\"qd\"", 4}, {"\"qd\"", 3},
                                {"'q'", 2048},     {"\"", 2048},     {"", 2048},    {nullptr, 2048},
                                {"  lead", 2048},  {"    ", 2048}};
    for (const Default& fallback : defaults) {
      const char* text = fallback.text;
      const std::uint32_t size = fallback.size;
      questions.push_back(
          {file, section, key,
           "GetString(size " + std::to_string(size) + ", default " + Printable(Quoted(text)) + ")",
           [=](const Side& side, const std::string& path) {
             return AskString(side, path, section, key, text, size);
           }});
    }
    // Two defaults tell a number read as 0 from a default given back: where the value is read,
    // both questions give the same answer; where it is not, they give -7 and 0.
    for (std::int32_t fallback : {-7, 0}) {
      questions.push_back({file, section, key, "GetInt(default " + std::to_string(fallback) + ")",
                           [=](const Side& side, const std::string& path) {
                             return AskInt(side, path, section, key, fallback);
                           }});
    }
    // Other files are asked with one size. In structs.ini, size 2 makes the ten digits of
    // 12AB00FFBC too long: its checksum would stand at the third byte, 00, while 12 and AB add up
    // to BD, so a reader of the first six digits alone refuses it too.
    for (std::uint32_t size :
         structs ? std::vector<std::uint32_t>{4, 2, 460} : std::vector<std::uint32_t>{4}) {
      questions.push_back({file, section, key, "GetStruct(size " + std::to_string(size) + ")",
                           [=](const Side& side, const std::string& path) {
                             return AskStruct(side, path, section, key, size);
                           }});
    }
  };
  for (const CorpusFile& file : corpus) {
    const bool structs = file.name == "structs.ini";
    for (const std::string& section : file.sections) {
      for (const std::string& key : file.keys) {
        add(file.name, section, key, structs);
      }
    }
    // The names asked for in other cases and with blanks around them.
    if (!file.sections.empty() && !file.keys.empty()) {
      const std::string& section = file.sections.front();
      for (const std::string& key : file.keys) {
        add(file.name, Upper(section), Upper(key), structs);
        // Two blanks before the key and one after it: the entry for OneLong in
        // DocumentedDifferences repeats exactly this spelling, so it has to follow a change here.
        add(file.name, " " + section + "\t", "  " + key + " ", structs);
      }
    }
  }
  // A missing file, and a missing file in a missing folder.
  for (const char* missing : {"missing.ini", "no such folder\\missing.ini"}) {
    // Neither file exists, so a string or number can only be the default. The second path has its
    // own entry in DocumentedDifferences, as the system treats defaults differently there.
    add(missing, "Setting", "Name", false);
  }
  return questions;
}

// ------------------------------------------------------------------ documented differences

// Known disagreements. Those the header of PortableProfileFiles.h lists as
// deliberate (documented) are expected; the others are reported as faults of
// the portable parser, with what is known about them.
struct Documented {
  std::string file;  // empty: any
  std::string key;   // empty: any
  // Compared with the start of Question::op. "GetString" covers every size and default, whereas
  // "GetStruct(size 4)", with its closing bracket, leaves out sizes 2 and 460.
  std::string opPrefix;
  const char* reason;
  // An entry with false here would still count as a fault, only with its reason added to the
  // report.
  bool documented = true;
  // Needed because an empty `key` already means any key and so cannot stand for the empty name.
  bool emptyKeyOnly = false;  // only the question for the empty key name
};

// The first entry that fits wins, so the three for OneLong stand before the general one for
// structs.ini and give the narrower reason. The entry for main.ini covers values such as
// IntLongZeros: its first ten digits are zeros, which read as four zero bytes with the matching
// checksum 00, though more digits follow. The list is static, so pointers to its entries stay
// valid.
const std::vector<Documented>& DocumentedDifferences() {
  static const std::vector<Documented> documented = {
      // "A default is treated as above even where the system copies it
      // unchanged (a path whose folder is missing)": the system keeps the
      // quotes of the default there.
      {"no such folder\\missing.ini", "", "GetString",
       "documented: a default is treated as usual even where the system copies it unchanged "
       "(a path whose folder is missing)"},
      // "GetStruct rejects a value of 2 * size + 3 digits".
      {"structs.ini", "OneLong", "GetStruct(size 4)",
       "documented: GetStruct rejects a value of 2 * size + 3 digits"},
      {"structs.ini", "ONELONG", "GetStruct(size 4)",
       "documented: GetStruct rejects a value of 2 * size + 3 digits"},
      {"structs.ini", "  OneLong ", "GetStruct(size 4)",
       "documented: GetStruct rejects a value of 2 * size + 3 digits"},
      // "GetStruct takes only a sound value": Wine 8.0 decodes the first
      // 2 * size + 2 digits of any longer value and takes any character as a
      // digit ('G' as 16).
      {"structs.ini", "", "GetStruct(size 4)",
       "documented: GetStruct takes only a sound value; the system accepts a longer value or "
       "one with a character that is not a hexadecimal digit"},
      {"main.ini", "", "GetStruct(size 4)",
       "documented: GetStruct takes only a sound value; the system accepts a longer value"},
      // "A line with an empty key name is found by the system when the empty
      // key is asked for".
      {"", "", "GetString", "documented: the empty key name gives the default", true, true},
      {"", "", "GetInt", "documented: the empty key name gives the default", true, true},
  };
  return documented;
}

// Returns the first entry whose conditions all hold, or null when the disagreement is not a known
// one. Keys are compared exactly, case and blanks included, hence the separate entries for
// OneLong, ONELONG and the form with blanks.
const Documented* FindDocumented(const Question& question) {
  for (const Documented& documented : DocumentedDifferences()) {
    if (!documented.file.empty() && documented.file != question.file) continue;
    if (!documented.key.empty() && documented.key != question.key) continue;
    if (documented.emptyKeyOnly && !question.key.empty()) continue;
    if (question.op.rfind(documented.opPrefix, 0) != 0) continue;
    return &documented;
  }
  return nullptr;
}

// ------------------------------------------------------------------ the tests

class IniDifferential : public ::testing::Test {
 protected:
  // Every test gets a new folder with the whole corpus in it. A failed ASSERT here makes the
  // framework skip the test body, but TearDown still runs, possibly with an empty folder name.
  void SetUp() override {
    folder_ = MakeTempFolder("qmx_ini_");
    ASSERT_FALSE(folder_.empty());
    corpus_ = Corpus();
    for (const CorpusFile& file : corpus_) {
      ASSERT_TRUE(WriteFileText(JoinPath(folder_, file.name), file.bytes)) << file.name;
    }
  }
  void TearDown() override {
    if (!folder_.empty()) RemoveTree(folder_);
  }

  std::string folder_;
  std::vector<CorpusFile> corpus_;
};

// Puts every question to both sides and compares the answers as text. Disagreements are gathered
// and judged once at the end, so a single run shows all of them.
TEST_F(IniDifferential, ReadsAgreeValueForValue) {
  const Side system = SystemSide();
  const Side portable = PortableSide();
  const std::vector<Question> questions = Questions(corpus_);
  std::ostringstream faults;
  std::ostringstream expected;
  int faultCount = 0;
  int expectedCount = 0;
  for (const Question& question : questions) {
    const std::string path = JoinPath(folder_, question.file);
    const std::string wine = question.ask(system, path);
    const std::string ours = question.ask(portable, path);
    if (wine == ours) continue;
    std::ostringstream line;
    line << "\n  " << question.file << " [" << Printable(question.section) << "] "
         << Printable(question.key) << " " << question.op << ": system " << wine << "; portable "
         << ours;
    const Documented* known = FindDocumented(question);
    if (known != nullptr && known->documented) {
      ++expectedCount;
      expected << line.str() << " (" << known->reason << ")";
    } else {
      ++faultCount;
      faults << line.str();
      if (known != nullptr) faults << " (" << known->reason << ")";
    }
  }
  std::printf("%zu questions; %d documented differences%s\n", questions.size(), expectedCount,
              expected.str().c_str());
  RecordProperty("Questions", static_cast<int>(questions.size()));
  RecordProperty("DocumentedDifferences", expectedCount);
  EXPECT_EQ(faultCount, 0) << faultCount << " undocumented disagreements:" << faults.str();
}

// The files after the same writes, read back through the system's functions:
// every section, every key of each section (the name lists) and every value.
std::string ReadBack(const std::string& path) {
  std::string text;
  // Lists of names come as one block: each name ends with a zero byte and one more zero ends the
  // list, so A and B arrive as A 0 B 0 0. The loops step over a name and its zero, and stop at the
  // reported length or at an empty name.
  std::vector<char> names(65536);
  const DWORD length =
      GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str());
  for (const char* section = names.data(); section < names.data() + length && *section != '\0';
       section += std::strlen(section) + 1) {
    text += "[" + std::string(section) + "]\n";
    std::vector<char> keys(65536);
    const DWORD keysLength = GetPrivateProfileStringA(
        section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), path.c_str());
    for (const char* key = keys.data(); key < keys.data() + keysLength && *key != '\0';
         key += std::strlen(key) + 1) {
      char value[4096] = {};
      // The default shows a listed key for which the system finds no value; with an empty default
      // it would look the same as an empty value.
      GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value, path.c_str());
      text += "  " + Printable(key) + " = " + Printable(value) + "\n";
    }
  }
  return text;
}

// One call of writeString. For the system a null value would delete the key and a null key the
// whole section; the cases below pass neither.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// Runs the same writes on two copies of a file, one through each side, and compares what the
// system reads from them afterwards. The bytes may differ: what counts is the sections, keys and
// values in the order they are listed.
TEST_F(IniDifferential, WritesGiveTheSameValuesWhenReadBack) {
  struct Case {
    std::string name;
    std::string source;  // corpus file copied first; empty: no file
    // Applied in order to the same file, so a later write meets what an earlier one left: New
    // Section is created by the first of its two writes and found by the second.
    std::vector<Write> writes;
    const char* documented = nullptr;  // a documented difference: reported, not a fault
  };
  // The end of the file matters where it has no line break: in trailing.ini the first write fills
  // end= and the second has to begin a new line for `more`, or the value of end would read
  // filledmore=x.
  const std::vector<Case> cases = {
      {"replace, add, repeated names",
       "plain.ini",
       {{"Setting", "Name", "New value"},
        {"SETTING", "casekey", "changed through other case"},
        {"Setting", "  Spaced Key  ", "asked with blanks"},
        {" Setting ", "Tabbed", "section asked with blanks"},
        {"Setting", "NoEquals", "now with a value"},
        {"Setting", "Repeated", "changed first"},
        {"Setting", "Empty", ""},
        {"Setting", "Double", "\"still quoted\""},
        {"Setting", ";Comment", "comment as key"},
        {"Other", "Added", "1"},
        {"Other", "Padded", "  padded  "},
        {"setting", "BrandNew", "goes to the first [Setting]"},
        {"New Section", "Key", "v"},
        {"New Section", "Second", "w"}}},
      {"a section header with blanks inside its brackets",
       "spaced.ini",
       {{"Spaced Section", "Key", "replaced"}, {"Spaced Section", "New", "added"}}},
      // "WriteString edits the file text; a writer that rebuilds the file
      // from its parsed entries (as the Wine implementation does) gives the
      // same values when read back but not the same bytes": Wine's rebuild
      // writes a section with an empty name without its "[]" header, so on
      // reading back its keys belong to the section before it.
      {"a section with an empty name",
       "emptyname.ini",
       {{"a", "x", "y"}},
       "documented: the portable writer edits the text, Wine's rebuilds the file"},
      {"LF file without a final line break",
       "lf.ini",
       {{"B", "added", "after last"}, {"A", "k", "replaced"}, {"C", "new", "section"}}},
      {"last line a key without a line break",
       "trailing.ini",
       {{"S", "end", "filled"}, {"S", "more", "x"}}},
      {"last line without '='", "trailing2.ini", {{"S", "NoValueAtEnd", "given"}}},
      {"CR line breaks", "cr.ini", {{"A", "two", "22"}, {"B", "five", "5"}}},
      {"empty file", "empty.ini", {{"S", "k", "v"}}},
      {"new file", "", {{"S", "k", "v"}, {"S", "k2", "v2"}, {"T", "k", "v3"}}},
  };
  const Side system = SystemSide();
  const Side portable = PortableSide();
  int index = 0;
  for (const Case& test : cases) {
    const std::string systemPath =
        JoinPath(folder_, "write_system_" + std::to_string(index) + ".ini");
    const std::string portablePath =
        JoinPath(folder_, "write_portable_" + std::to_string(index) + ".ini");
    // Raised before the `continue` below, so that each case has its own pair of files.
    ++index;
    if (!test.source.empty()) {
      const std::string bytes = ReadFileText(JoinPath(folder_, test.source));
      ASSERT_TRUE(WriteFileText(systemPath, bytes));
      ASSERT_TRUE(WriteFileText(portablePath, bytes));
    }
    for (const Write& write : test.writes) {
      const bool systemWrote =
          system.writeString(systemPath.c_str(), write.section, write.key, write.value);
      const bool portableWrote =
          portable.writeString(portablePath.c_str(), write.section, write.key, write.value);
      // Asks only that both sides report the same, be it success or failure; EXPECT lets the
      // remaining writes run.
      EXPECT_EQ(systemWrote, portableWrote)
          << test.name << ": [" << write.section << "] " << write.key;
    }
    // Both files are read through the same functions, so a difference in the text comes from the
    // writing and not from two ways of reading.
    const std::string systemText = ReadBack(systemPath);
    const std::string portableText = ReadBack(portablePath);
    if (test.documented != nullptr) {
      // A documented case does not fail for its values: a difference is printed, and if both
      // agree, nothing is said. Differing results of the writes above still count.
      if (systemText != portableText) {
        std::printf("%s: read back differently (%s)\n-- system:\n%s-- portable:\n%s",
                    test.name.c_str(), test.documented, systemText.c_str(), portableText.c_str());
      }
      continue;
    }
    EXPECT_EQ(systemText, portableText)
        << test.name << "\n-- written by the system:\n"
        << ReadFileText(systemPath) << "\n-- written by the portable parser:\n"
        << ReadFileText(portablePath);
  }
}

}  // namespace
}  // namespace e2e
