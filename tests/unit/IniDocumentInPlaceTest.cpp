#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "inifiles/IniDocument.h"

namespace {

struct InPlaceCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  bool inPlace;  // whether the document takes the write without a new parse
};

// What the readers ask for in the cases below, present or not.
const std::pair<const char*, const char*> kProbes[] = {
    {"", "A"},  {"S", "K"}, {"s", "k"},  {"S", "J"}, {"T", "K"},
    {"S", "B"}, {"T", "J"}, {"S", "[x"}, {"x", "1"}, {"S", "Z"},
};

// A document changed in place is the text it holds parsed afresh (the
// probes tell which reads differ), and holds the text that writing the value
// into the old one gives.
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
      {"key added before later sections", "[S]\nJ=2\n\n[T]\nK=3\n", "S", "K", "v", true},
      {"key added to a last line without break", "[T]\nK=3\n[S]\nJ=2", "S", "K", "v", true},
      {"key added to an empty section", "[S]\n[T]\nK=3\n", "S", "K", "v", true},
      {"key added before the first header", "[S]\nK=1\n", "", "A", "v", true},
      {"key added to an empty file's nameless part", "", "", "A", "v", true},
      {"key added with blanks around names", "[S]\nJ=2\n", " S ", " K ", " v ", true},
      {"key that holds '='", "[S]\nJ=2\n", "S", "K=x", "v", false},
      {"key that breaks the line", "[S]\nJ=2\n", "S", "K\nJ", "v", false},
      {"section that breaks the line", "[S]\nJ=2\n", "T]\n[S", "K", "v", false},
      {"key and value that make a header", "[S]\nJ=2\n", "S", "[x", "y]", false},
      {"section added", "[S]\nK=1\n", "T", "K", "v", true},
      {"section added to a file without final break", "[S]\nK=1", "T", "J", "v", true},
      {"section added to an empty file", "", "T", "K", "v", true},
      {"section added after a lone CR", "[S]\nK=1\r", "T", "K", "v", true},
      {"section whose name holds ']'", "[S]\nK=1\n", "x]y", "K", "v", true},
      {"section added with a key that holds '='", "[S]\nK=1\n", "T", "K=x", "v", false},
  };
  for (const InPlaceCase& c : cases) {
    plat::IniDocument document(c.before);
    const std::string written = plat::IniDocument(c.before).WithValue(c.section, c.key, c.value);
    ASSERT_EQ(document.WriteValueInPlace(c.section, c.key, c.value), c.inPlace) << c.name;
    EXPECT_EQ(document.Bytes(), c.inPlace ? written : c.before) << c.name;
    const plat::IniDocument fresh(document.Bytes());
    EXPECT_TRUE(document == fresh) << "the index differs from a fresh parse";
    for (const auto& [section, key] : kProbes) {
      EXPECT_EQ(document.Value(section, key), fresh.Value(section, key))
          << c.name << ": " << section << "/" << key;
      EXPECT_EQ(document.EntryLine(section, key), fresh.EntryLine(section, key))
          << c.name << ": " << section << "/" << key;
    }
  }
}

// Writes one after another, each placed as in a fresh parse of the text
// before it and read back at once: what one write leaves in the index (a
// section's last line and its line break, a header's line) decides where
// the next one goes. The file starts without a final line break.
TEST(IniDocumentInPlace, WritesInARowKeepTheIndexTrue) {
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  const Write writes[] = {
      {"N", "A", "1"},    {"T", "J", "1"},    {"S", "K", "100"}, {"S", "Z", "new"}, {"S", "J", ""},
      {"", "A", "top"},   {"T", "K", "2"},    {"x]y", "K", "3"}, {"S", "K", "7"},   {"S", "B", "b"},
      {"", "A", "again"}, {"T", "J", "long"}, {"x]y", "J", "4"}, {"N", "B", "2"},
  };
  plat::IniDocument document("[S]\r\nK=1\r\nJ=2\r\n\r\n[T]\r\nK=3");
  for (const Write& w : writes) {
    const std::string expected =
        plat::IniDocument(document.Bytes()).WithValue(w.section, w.key, w.value);
    ASSERT_TRUE(document.WriteValueInPlace(w.section, w.key, w.value)) << w.section << "/" << w.key;
    ASSERT_EQ(document.Bytes(), expected) << w.section << "/" << w.key;
    const plat::IniDocument fresh(document.Bytes());
    EXPECT_TRUE(document == fresh) << "the index differs from a fresh parse";
    for (const auto& [section, key] : kProbes) {
      EXPECT_EQ(document.Value(section, key), fresh.Value(section, key))
          << w.section << "/" << w.key << ": " << section << "/" << key;
      EXPECT_EQ(document.EntryLine(section, key), fresh.EntryLine(section, key))
          << w.section << "/" << w.key << ": " << section << "/" << key;
      EXPECT_EQ(document.HeaderLine(section), fresh.HeaderLine(section))
          << w.section << "/" << w.key << ": " << section;
    }
  }
}

}  // namespace
