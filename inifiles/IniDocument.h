// The text of one INI file, split into lines and indexed once, for the
// portable profile-file functions (the rules are listed in
// PortableProfileFiles.h): finding a key's value and the text with a key
// written. Only the first section of a name and the first entry of a key in it
// are indexed, since the later ones are never read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class IniDocument {
 public:
  explicit IniDocument(std::string bytes = std::string());

  const std::string& Bytes() const { return bytes_; }

  // The value as it stands in the file, blanks trimmed and cut at a NUL; none
  // for an absent key or a key line without '='. Section and key are trimmed
  // here.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // The file's text with key=value written: in place, added to the section,
  // or in a new section at the end.
  std::string WithValue(std::string_view section, std::string_view key,
                        std::string_view value) const;

  // Writes key=value into this document, giving the text WithValue gives,
  // by parsing only the lines it writes: when the written line reads back as
  // that key and value (no name or value breaks a line, the value makes no
  // header of it, the key holds no '='), and a key that is there has a
  // value. Otherwise false, and nothing is changed.
  bool WriteValueInPlace(std::string_view section, std::string_view key, std::string_view value);

  // Lines counted from 0, for tools that point at them: the first entry of
  // the key in the first section of that name, that section's header, and
  // every entry of the key in every section of that name (only the first is
  // ever read).
  std::optional<std::size_t> EntryLine(std::string_view section, std::string_view key) const;
  std::optional<std::size_t> HeaderLine(std::string_view section) const;
  std::vector<std::size_t> AllEntryLines(std::string_view section, std::string_view key) const;

  // The same text, split and indexed alike: a document written in place
  // equals its text parsed afresh.
  bool operator==(const IniDocument& other) const;

 private:
  // One line: its text runs from begin to contentEnd, its line break (CRLF,
  // LF or CR; none on a last line without one) up to end.
  struct LineSpan {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
    bool operator==(const LineSpan& o) const {
      return begin == o.begin && contentEnd == o.contentEnd && end == o.end;
    }
  };

  // The first entry of a key: its line and where its value is in the text.
  struct Entry {
    std::size_t line;
    bool hasValue;
    std::size_t valueBegin;
    std::size_t valueSize;
    bool operator==(const Entry& o) const {
      return line == o.line && hasValue == o.hasValue && valueBegin == o.valueBegin &&
             valueSize == o.valueSize;
    }
  };

  // What is known of the first section of a name.
  struct Section {
    std::optional<std::size_t> headerLine;
    std::optional<std::size_t> lastLine;          // last non-blank line, header included
    std::unordered_map<std::string, Entry> keys;  // by folded name
    bool operator==(const Section& o) const {
      return headerLine == o.headerLine && lastLine == o.lastLine && keys == o.keys;
    }
  };

  std::string_view Content(std::size_t line) const;
  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  // The first entry of the key in the first section of that name; none when
  // there is none.
  const Entry* FindEntry(std::string_view section, std::string_view key) const;
  std::string ReplaceValue(std::size_t line, std::string_view value) const;
  std::string AddKey(const Section& section, const std::string& entry) const;
  std::string AddSection(std::string_view section, const std::string& entry) const;
  bool AddKeyInPlace(Section& section, std::string_view keyName, std::string_view value);
  bool AddSectionInPlace(std::string_view sectionName, std::string_view keyName,
                         std::string_view value);
  template <typename Visit>
  void ForEachEntry(Visit&& visit) {
    for (auto& [name, entry] : nameless_.keys) visit(entry);
    for (auto& [sectionName, section] : sections_) {
      for (auto& [name, entry] : section.keys) visit(entry);
    }
  }

  std::string bytes_;
  std::vector<LineSpan> lines_;
  Section nameless_;                                   // the lines before the first header
  std::unordered_map<std::string, Section> sections_;  // by folded name
};

}  // namespace plat
