/*
 * Splits INI text into line spans, indexes the first section of each name and the first entry of
 * each key, and answers lookups from that index. ParseLine decides what a line is for the
 * constructor, AllEntryLines and the in-place writers, so they agree. The const writers return a
 * changed copy of the text, to be parsed again. The in-place ones edit bytes_ and then shift
 * spans, line numbers and value offsets to match; they check first, so a refusal leaves the
 * document as it was.
 */
#include "inifiles/IniDocument.h"

#include <algorithm>
#include <utility>

namespace plat {
namespace {

// Per character: whether the system functions trim it (space, tab to CR,
// and ^Z), and its ASCII lower case. Looked up in a table, since a name is
// trimmed and folded on every read.
struct CharTable {
  bool blank[256];
  char lower[256];
};

constexpr CharTable MakeCharTable() {
  CharTable table{};
  for (int c = 0; c < 256; ++c) {
    table.blank[c] = (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' ';
    // 'Q' is 81, so 81 - 65 + 97 gives 113, 'q'. Bytes above 127 stay as they are, so accented
    // letters in names match only in the same case.
    table.lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return table;
}

constexpr CharTable kChars = MakeCharTable();

// Where char is signed, a byte such as 0xE9 would be a negative index without the cast.
bool IsBlank(char c) { return kChars.blank[static_cast<unsigned char>(c)]; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// Names match without regard to ASCII case: the index holds them folded.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = kChars.lower[static_cast<unsigned char>(c)];
  return folded;
}

// A non-blank line: a section header or an entry with or without a value.
struct IniLine {
  bool isSection = false;
  std::string_view name;
  bool hasValue = false;
  std::string_view value;
};

// The views in the result point into content, so that text must outlive them; callers subtract
// data pointers to turn a value into an offset.
std::optional<IniLine> ParseLine(std::string_view content) {
  const std::string_view text = Trim(content);
  if (text.empty()) return std::nullopt;
  IniLine line;
  // The last ']' closes a header, so "[a]b] x" names "a]b" and the rest is ignored. A line with
  // '[' but no ']' goes on as an entry: "[a=1" has the key "[a".
  const std::size_t close = text.front() == '[' ? text.rfind(']') : std::string_view::npos;
  if (close != std::string_view::npos) {
    line.isSection = true;
    line.name = CutAtNul(Trim(text.substr(1, close - 1)));
    return line;
  }
  // The first '=' splits the line: "a=b=c" is key "a" with value "b=c". Without one, substr up to
  // npos takes the whole line as the name.
  const std::size_t equals = text.find('=');
  line.name = CutAtNul(Trim(text.substr(0, equals)));
  if (equals != std::string_view::npos) {
    line.hasValue = true;
    line.value = CutAtNul(Trim(text.substr(equals + 1)));
  }
  return line;
}

// The entry line that AddKey and AddSection write, parsed; none when it
// would not read back as that key with a value.
std::optional<IniLine> EntryAsWritten(const std::string& entry, std::string_view keyName) {
  // Key "a=b" with value 1 would be written "a=b=1" and read back as key "a", so it is refused.
  std::optional<IniLine> parsed = ParseLine(entry);
  if (!parsed || !parsed->hasValue || Folded(parsed->name) != Folded(keyName)) return std::nullopt;
  return parsed;
}

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string& b = bytes_;
  std::size_t begin = 0;
  while (begin < b.size()) {
    std::size_t contentEnd = b.find_first_of("\r\n", begin);
    if (contentEnd == std::string::npos) contentEnd = b.size();
    std::size_t end = contentEnd;
    // CRLF counts as one break: "a=1\r\n" gives begin 0, contentEnd 3, end 5. Each span starts
    // where the one before ended, so together they cover the text without gaps.
    if (end < b.size()) end += (b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n') ? 2 : 1;
    lines_.push_back({begin, contentEnd, end});
    begin = end;
  }

  Section* current = &nameless_;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<IniLine> line = ParseLine(Content(i));
    if (!line) continue;
    if (line->isSection) {
      // Any header ends the section before it; only the first of a name opens
      // one that is read, and a header without a name opens none.
      current = nullptr;
      if (line->name.empty()) continue;
      const auto [section, first] = sections_.try_emplace(Folded(line->name));
      if (first) {
        current = &section->second;
        // The header counts as the last line, so a key added to an empty section lands right below
        // it.
        current->headerLine = i;
        current->lastLine = i;
      }
      continue;
    }
    if (current == nullptr) continue;
    // Repeated keys and lines without '=' move this on too, but blank lines do not, so a new key
    // goes before the blank lines that end a section.
    current->lastLine = i;
    // An offset is kept, not a pointer, so it stays right when bytes_ reallocates or the document
    // is copied.
    const std::size_t valueBegin =
        line->hasValue ? static_cast<std::size_t>(line->value.data() - bytes_.data()) : 0;
    // The first entry wins even without a value: after "a" and then "a=1", Value finds none for a.
    current->keys.try_emplace(Folded(line->name),
                              Entry{i, line->hasValue, valueBegin, line->value.size()});
  }
}

bool IniDocument::operator==(const IniDocument& other) const {
  return bytes_ == other.bytes_ && lines_ == other.lines_ && nameless_ == other.nameless_ &&
         sections_ == other.sections_;
}

std::string_view IniDocument::Content(std::size_t line) const {
  return std::string_view(bytes_).substr(lines_[line].begin,
                                         lines_[line].contentEnd - lines_[line].begin);
}

// The name must come trimmed, since only case is folded here. An empty one means the lines before
// the first header; a "[]" header never enters sections_, so the two cannot be confused.
const IniDocument::Section* IniDocument::Find(std::string_view section) const {
  if (section.empty()) return &nameless_;
  const auto found = sections_.find(Folded(section));
  return found == sections_.end() ? nullptr : &found->second;
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
  return const_cast<Section*>(std::as_const(*this).Find(section));
}

const IniDocument::Entry* IniDocument::FindEntry(std::string_view section,
                                                 std::string_view key) const {
  const Section* at = Find(Trim(section));
  if (at == nullptr) return nullptr;
  const auto entry = at->keys.find(Folded(Trim(key)));
  return entry == at->keys.end() ? nullptr : &entry->second;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const Entry* entry = FindEntry(section, key);
  if (entry == nullptr || !entry->hasValue) return std::nullopt;
  return bytes_.substr(entry->valueBegin, entry->valueSize);
}

std::optional<std::size_t> IniDocument::EntryLine(std::string_view section,
                                                  std::string_view key) const {
  const Entry* entry = FindEntry(section, key);
  if (entry == nullptr) return std::nullopt;
  return entry->line;
}

std::optional<std::size_t> IniDocument::HeaderLine(std::string_view section) const {
  const std::string_view name = Trim(section);
  if (name.empty()) return std::nullopt;
  const Section* at = Find(name);
  return at == nullptr ? std::nullopt : at->headerLine;
}

std::vector<std::size_t> IniDocument::AllEntryLines(std::string_view section,
                                                    std::string_view key) const {
  const std::string sectionName = Folded(Trim(section));
  const std::string keyName = Folded(Trim(key));
  std::vector<std::size_t> found;
  bool inside = sectionName.empty();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<IniLine> line = ParseLine(Content(i));
    if (!line) continue;
    if (line->isSection) {
      // An empty sectionName means the lines before the first header. The test for an empty name
      // keeps a later "[]" from matching it and turning inside back on.
      inside = !line->name.empty() && Folded(line->name) == sectionName;
    } else if (inside && Folded(line->name) == keyName) {
      found.push_back(i);
    }
  }
  return found;
}

std::string IniDocument::WithValue(std::string_view section, std::string_view key,
                                   std::string_view value) const {
  const std::string_view sectionName = Trim(section);
  const std::string_view keyName = Trim(key);
  const std::string entry = std::string(keyName) + "=" + std::string(value);
  const Section* at = Find(sectionName);
  if (at == nullptr) return AddSection(sectionName, entry);
  const auto line = at->keys.find(Folded(keyName));
  if (line == at->keys.end()) return AddKey(*at, entry);
  return ReplaceValue(line->second.line, value);
}

bool IniDocument::WriteValueInPlace(std::string_view section, std::string_view key,
                                    std::string_view value) {
  for (const std::string_view text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;  // breaks a line
  }
  const std::string_view sectionName = Trim(section);
  const std::string_view keyName = Trim(key);
  Section* at = Find(sectionName);
  if (at == nullptr) return AddSectionInPlace(sectionName, keyName, value);
  const auto found = at->keys.find(Folded(keyName));
  if (found == at->keys.end()) return AddKeyInPlace(*at, keyName, value);
  // A key line without '=' is left to WithValue, which adds the '='.
  if (!found->second.hasValue) return false;
  Entry& entry = found->second;
  LineSpan& span = lines_[entry.line];

  // The line as ReplaceValue writes it: the text up to the value kept.
  const std::string_view content = Content(entry.line);
  std::size_t from = content.find('=') + 1;
  while (from < content.size() && IsBlank(content[from])) ++from;
  const std::string written = std::string(content.substr(0, from)) + std::string(value);
  // The new value can turn the line into a header: "[a=1" with value "2]" becomes "[a=2]".
  const std::optional<IniLine> parsed = ParseLine(written);
  if (!parsed || !parsed->hasValue) return false;  // a header has no value

  const std::size_t oldSize = span.contentEnd - span.begin;
  bytes_.replace(span.begin, oldSize, written);
  const std::size_t grown = written.size() - oldSize;  // modulo 2^64 when it shrank
  // Line numbers stay, only positions move. When a line shrinks from 5 characters to 3, adding
  // grown wraps round and takes 2 away.
  for (std::size_t i = entry.line + 1; i < lines_.size(); ++i) {
    lines_[i].begin += grown;
    lines_[i].contentEnd += grown;
    lines_[i].end += grown;
  }
  span.contentEnd += grown;
  span.end += grown;
  ForEachEntry([&](Entry& e) {
    // Entries without a value keep the valueBegin of 0 that the constructor gives, so that
    // operator== still holds against a fresh parse.
    if (e.line > entry.line && e.hasValue) e.valueBegin += grown;
  });
  // The value may start later than the text put in, since its leading blanks are trimmed: with the
  // span at 10 and "a= 7" written, it starts at 13.
  entry.valueBegin = span.begin + (parsed->value.data() - written.data());
  entry.valueSize = parsed->value.size();
  return true;
}

bool IniDocument::AddKeyInPlace(Section& section, std::string_view keyName,
                                std::string_view value) {
  const std::string entry = std::string(keyName) + "=" + std::string(value);
  const std::optional<IniLine> parsed = EntryAsWritten(entry, keyName);
  if (!parsed) return false;

  // Where AddKey puts it: after the section's last line, with a line break
  // first when that line has none.
  const std::size_t at = section.lastLine ? *section.lastLine + 1 : 0;
  const bool breakFirst =
      section.lastLine && lines_[*section.lastLine].end == lines_[*section.lastLine].contentEnd;
  // Only the nameless section can lack a last line; its first key then goes to the very start of
  // the text.
  const std::size_t position = section.lastLine ? lines_[*section.lastLine].end : 0;
  const std::string inserted = (breakFirst ? "\r\n" : "") + entry + "\r\n";
  bytes_.insert(position, inserted);
  if (breakFirst) lines_[*section.lastLine].end += 2;
  // This runs before the new span goes in, which already holds its final position and must not be
  // shifted.
  for (std::size_t i = at; i < lines_.size(); ++i) {
    lines_[i].begin += inserted.size();
    lines_[i].contentEnd += inserted.size();
    lines_[i].end += inserted.size();
  }
  const std::size_t begin = position + (breakFirst ? 2 : 0);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                LineSpan{begin, begin + entry.size(), begin + entry.size() + 2});
  ForEachEntry([&](Entry& e) {
    if (e.line < at) return;
    ++e.line;
    if (e.hasValue) e.valueBegin += inserted.size();
  });
  const auto moveLine = [at](std::optional<std::size_t>& line) {
    if (line && *line >= at) ++*line;
  };
  moveLine(nameless_.headerLine);
  moveLine(nameless_.lastLine);
  for (auto& [name, s] : sections_) {
    moveLine(s.headerLine);
    moveLine(s.lastLine);
  }
  // Set after the moves, which would push it on to at + 1.
  section.lastLine = at;
  section.keys.try_emplace(
      Folded(keyName),
      Entry{at, true, begin + (parsed->value.data() - entry.data()), parsed->value.size()});
  return true;
}

bool IniDocument::AddSectionInPlace(std::string_view sectionName, std::string_view keyName,
                                    std::string_view value) {
  const std::string header = "[" + std::string(sectionName) + "]";
  const std::optional<IniLine> headerLine = ParseLine(header);
  // A name holding a NUL would be cut short and read back as another section, so it is refused.
  if (!headerLine || !headerLine->isSection || headerLine->name.empty() ||
      Folded(headerLine->name) != Folded(sectionName)) {
    return false;
  }
  const std::string entry = std::string(keyName) + "=" + std::string(value);
  const std::optional<IniLine> parsed = EntryAsWritten(entry, keyName);
  if (!parsed) return false;

  // As AddSection writes it: at the end, after a line break when the file
  // does not end in one.
  if (!bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r') {
    bytes_ += "\r\n";
    lines_.back().end += 2;
  }
  const std::size_t headerBegin = bytes_.size();
  bytes_ += header + "\r\n" + entry + "\r\n";
  // In an empty document, "[s]" and "a=1" give the spans {0, 3, 5} and {5, 8, 10}, and the value
  // starts at 7.
  const std::size_t entryBegin = headerBegin + header.size() + 2;
  const std::size_t first = lines_.size();
  lines_.push_back({headerBegin, headerBegin + header.size(), entryBegin});
  lines_.push_back({entryBegin, entryBegin + entry.size(), entryBegin + entry.size() + 2});
  Section& added = sections_[Folded(sectionName)];
  added.headerLine = first;
  added.lastLine = first + 1;
  added.keys.try_emplace(Folded(keyName),
                         Entry{first + 1, true, entryBegin + (parsed->value.data() - entry.data()),
                               parsed->value.size()});
  return true;
}

// Blanks after '=' are kept and those after the old value go: "a = 1 " with 22 gives "a = 22", and
// a bare "a  " gives "a=22".
std::string IniDocument::ReplaceValue(std::size_t line, std::string_view value) const {
  const std::string_view content = Content(line);
  const std::size_t equals = content.find('=');
  std::size_t from;
  std::string replacement;
  if (equals == std::string_view::npos) {
    from = content.size();
    while (from > 0 && IsBlank(content[from - 1])) --from;
    replacement = "=" + std::string(value);
  } else {
    from = equals + 1;
    while (from < content.size() && IsBlank(content[from])) ++from;
    replacement = std::string(value);
  }
  std::string bytes = bytes_;
  bytes.replace(lines_[line].begin + from, content.size() - from, replacement);
  return bytes;
}

std::string IniDocument::AddKey(const Section& section, const std::string& entry) const {
  std::size_t position = 0;
  std::string inserted = entry + "\r\n";
  if (section.lastLine) {
    const LineSpan& last = lines_[*section.lastLine];
    position = last.end;
    // Without this break the entry would run on from the last line: "a=1" would become "a=1b=2".
    if (last.end == last.contentEnd) inserted = "\r\n" + inserted;
  }
  std::string bytes = bytes_;
  bytes.insert(position, inserted);
  return bytes;
}

std::string IniDocument::AddSection(std::string_view section, const std::string& entry) const {
  std::string bytes = bytes_;
  // The header must start a line of its own, or it would be read as part of the last one.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
  bytes += "[" + std::string(section) + "]\r\n" + entry + "\r\n";
  return bytes;
}

}  // namespace plat
