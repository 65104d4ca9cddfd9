#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/portable/IniDocument.h"

namespace {

struct InPlaceCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  bool inPlace;  // whether the document can take the write without a new parse
};

// What the readers ask for in the cases below, present or not.
const std::pair<const char*, const char*> kProbes[] = {
    {"", "A"},  {"S", "K"}, {"s", "k"},  {"S", "J"}, {"T", "K"},
    {"S", "B"}, {"T", "J"}, {"S", "[x"}, {"x", "1"}, {"S", "Z"},
};

// A document changed in place reads as the text it holds, parsed afresh,
// and holds the text that writing the value into the old one gives.
TEST(IniDocumentInPlace, ReadsAsAFreshParseOfTheWrittenText) {
  const InPlaceCase cases[] = {
      {"longer value, later lines and sections", "[S]\nK = old  \nJ=1\n[T]\nK=2\nJ=3\n", "S", "K",
       "a much longer value", true},
      {"shorter value", "[S]\nK=a long old value\r\nJ=1\r\n[T]\r\nK=2\r\n", "s", "k", "x", true},
      {"value with blanks around it", "[S]\nK=1\nJ=2\n", "S", "K", "  v  ", true},
      {"empty value", "[S]\nK=1\nJ=2\n", "S", "K", "", true},
      {"before the first header", "A=1\n[S]\nB=2\n", "", "A", "22", true},
      {"line cut by a NUL", std::string("[S]\nK=1\0junk\nJ=3\n", 17), "S", "K", "4567", true},
      {"last line without break", "[S]\nJ=1\nK=old", "S", "K", "new", true},
      {"value that would make a header of the line", "[S]\n[x=1\nJ=2\n", "S", "[x", "a]", false},
      {"value that breaks the line", "[S]\nK=1\nJ=2\n", "S", "K", "a\r\nJ=9", false},
      {"value with a lone CR", "[S]\nK=1\nJ=2\n", "S", "K", "a\rZ=1", false},
      {"key without equals", "[S]\n K \nJ=2\n", "S", "K", "v", false},
      {"missing key", "[S]\nJ=2\n", "S", "K", "v", false},
      {"missing section", "[S]\nJ=2\n", "T", "K", "v", false},
  };
  for (const InPlaceCase& c : cases) {
    plat::IniDocument document(c.before);
    const std::string written = plat::IniDocument(c.before).WithValue(c.section, c.key, c.value);
    ASSERT_EQ(document.ReplaceValueInPlace(c.section, c.key, c.value), c.inPlace) << c.name;
    EXPECT_EQ(document.Bytes(), c.inPlace ? written : c.before) << c.name;
    const plat::IniDocument fresh(document.Bytes());
    for (const auto& [section, key] : kProbes) {
      EXPECT_EQ(document.Value(section, key), fresh.Value(section, key))
          << c.name << ": " << section << "/" << key;
      EXPECT_EQ(document.EntryLine(section, key), fresh.EntryLine(section, key))
          << c.name << ": " << section << "/" << key;
    }
  }
}

// Writes one after another, in place and not, each read back at once.
TEST(IniDocumentInPlace, RepeatedWritesKeepTheIndexTrue) {
  plat::IniDocument document("[S]\r\nK=1\r\nJ=2\r\n[T]\r\nK=3\r\n");
  const std::pair<const char*, const char*> writes[] = {
      {"K", "100"}, {"J", ""}, {"K", "7"}, {"J", "a long value now"}, {"K", "8"},
  };
  for (const auto& [key, value] : writes) {
    ASSERT_TRUE(document.ReplaceValueInPlace("S", key, value)) << key << "=" << value;
    const plat::IniDocument fresh(document.Bytes());
    for (const auto& [section, probe] : kProbes) {
      EXPECT_EQ(document.Value(section, probe), fresh.Value(section, probe))
          << key << "=" << value << ": " << section << "/" << probe;
    }
  }
  EXPECT_EQ(document.Bytes(), "[S]\r\nK=8\r\nJ=a long value now\r\n[T]\r\nK=3\r\n");
  EXPECT_EQ(document.Value("T", "K"), std::optional<std::string>("3"));
}

}  // namespace
