/*
 * Keeps the text of an INI file byte for byte, together with an index of where its lines, sections
 * and values lie, so that edits leave the other lines untouched. The constructor splits the bytes
 * into line spans and then indexes the first section of each name and the first key of each name
 * in it. Reads trim and fold the names they are given and take the value straight from the bytes
 * by offset. WithValue returns edited text and leaves the object alone, while ReplaceValueInPlace
 * changes the bytes and must shift every later offset to keep the index true.
 */
#include "platform/portable/IniDocument.h"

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

// Evaluated at compile time and independent of the locale. Bytes from 128 up are never blank and
// fold to themselves, so accented letters match only when their bytes are equal.
constexpr CharTable MakeCharTable() {
  CharTable table{};
  for (int c = 0; c < 256; ++c) {
    table.blank[c] = (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' ';
    table.lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return table;
}

constexpr CharTable kChars = MakeCharTable();

// The cast is needed where char is signed: byte 0xE4 would otherwise be a negative index.
bool IsBlank(char c) { return kChars.blank[static_cast<unsigned char>(c)]; }

// The result is a view into the same storage, never a copy. The constructor depends on that when
// it turns a value's address into an offset.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Without a NUL, find gives npos and substr keeps the whole text. Callers trim first, so blanks
// standing just before a NUL stay.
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

// Returns nothing for a blank line. The views in the result point into content and live only as
// long as its storage.
std::optional<IniLine> ParseLine(std::string_view content) {
  const std::string_view text = Trim(content);
  if (text.empty()) return std::nullopt;
  IniLine line;
  // The last bracket closes the header, so "[a]b] x" names the section "a]b" and the rest is
  // ignored. A line that opens with a bracket but has no closing one is read as an entry.
  const std::size_t close = text.front() == '[' ? text.rfind(']') : std::string_view::npos;
  if (close != std::string_view::npos) {
    line.isSection = true;
    line.name = CutAtNul(Trim(text.substr(1, close - 1)));
    return line;
  }
  const std::size_t equals = text.find('=');
  // When there is no equals sign, npos makes this take the whole line as the name.
  line.name = CutAtNul(Trim(text.substr(0, equals)));
  if (equals != std::string_view::npos) {
    line.hasValue = true;
    // Only the first equals sign divides: "a=b=c" has the name "a" and the value "b=c".
    line.value = CutAtNul(Trim(text.substr(equals + 1)));
  }
  return line;
}

}  // namespace

// The first pass cuts lines, the second builds the index. For "a\r\nb" the spans are {0, 1, 3} and
// {3, 4, 4}: begin, end of content, end including the line break. A last line without a break
// therefore has both ends equal, which AddKey relies on.
IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string& b = bytes_;
  std::size_t begin = 0;
  while (begin < b.size()) {
    std::size_t contentEnd = b.find_first_of("\r\n", begin);
    if (contentEnd == std::string::npos) contentEnd = b.size();
    std::size_t end = contentEnd;
    // CR LF counts as one break; a lone CR or a lone LF ends a line too.
    if (end < b.size()) end += (b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n') ? 2 : 1;
    lines_.push_back({begin, contentEnd, end});
    begin = end;
  }

  // Entries before the first header belong to the section without a name.
  Section* current = &nameless_;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<IniLine> line = ParseLine(Content(i));
    if (!line) continue;
    if (line->isSection) {
      // Any header ends the section before it; only the first of a name opens
      // one that is read, and a header without a name opens none.
      current = nullptr;
      if (line->name.empty()) continue;
      // For a repeated name nothing is inserted and current stays null, so the entries under the
      // second header are skipped until another header comes.
      const auto [section, first] = sections_.try_emplace(Folded(line->name));
      if (first) {
        current = &section->second;
        current->headerLine = i;
        current->lastLine = i;
      }
      continue;
    }
    if (current == nullptr) continue;
    // Any non-blank line moves this, even one without an equals sign or with a repeated key. New
    // keys thus go after the last text of the section and before the blank lines that follow it.
    current->lastLine = i;
    const std::size_t valueBegin =
        line->hasValue ? static_cast<std::size_t>(line->value.data() - bytes_.data()) : 0;
    // try_emplace keeps an existing entry, so the first of several equal keys is the one that is
    // read and edited.
    current->keys.try_emplace(Folded(line->name),
                              Entry{i, line->hasValue, valueBegin, line->value.size()});
  }
}

// The line break is left out. The view is good only until bytes_ changes.
std::string_view IniDocument::Content(std::size_t line) const {
  return std::string_view(bytes_).substr(lines_[line].begin,
                                         lines_[line].contentEnd - lines_[line].begin);
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const {
  // An empty name always finds a section, even if the text has no entries before its first header.
  if (section.empty()) return &nameless_;
  const auto found = sections_.find(Folded(section));
  return found == sections_.end() ? nullptr : &found->second;
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
  return const_cast<Section*>(std::as_const(*this).Find(section));
}

// An entry without an equals sign gives nothing, just like a missing one, whereas "key=" gives an
// empty string.
std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const Section* at = Find(Trim(section));
  if (at == nullptr) return std::nullopt;
  const auto entry = at->keys.find(Folded(Trim(key)));
  if (entry == at->keys.end()) return std::nullopt;
  if (!entry->second.hasValue) return std::nullopt;
  return bytes_.substr(entry->second.valueBegin, entry->second.valueSize);
}

// Unlike Value, this also finds an entry that has no equals sign.
std::optional<std::size_t> IniDocument::EntryLine(std::string_view section,
                                                  std::string_view key) const {
  const Section* at = Find(Trim(section));
  if (at == nullptr) return std::nullopt;
  const auto entry = at->keys.find(Folded(Trim(key)));
  if (entry == at->keys.end()) return std::nullopt;
  return entry->second.line;
}

std::optional<std::size_t> IniDocument::HeaderLine(std::string_view section) const {
  const std::string_view name = Trim(section);
  // The nameless section exists but has no header line to report.
  if (name.empty()) return std::nullopt;
  const Section* at = Find(name);
  return at == nullptr ? std::nullopt : at->headerLine;
}

// Parses all lines again instead of using the index, because the index holds only first
// occurrences. Keys repeated within a section and keys in repeated sections are all reported, in
// file order.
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
      // A header without a name must not match an empty section name, since the nameless section
      // ends at the first header.
      inside = !line->name.empty() && Folded(line->name) == sectionName;
    } else if (inside && Folded(line->name) == keyName) {
      found.push_back(i);
    }
  }
  return found;
}

// Chooses the smallest edit: a new section at the end, a new key in an existing section, or a new
// value in an existing line. Setting x in A to 2 turns "[A]\r\nx=1\r\n" into "[A]\r\nx=2\r\n". An
// empty section name never leads to AddSection, because Find always answers it.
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

// Every check that can return false comes before the first change, so a refusal leaves both text
// and index as they were. A key that is missing or has no equals sign is refused.
bool IniDocument::ReplaceValueInPlace(std::string_view section, std::string_view key,
                                      std::string_view value) {
  // A line break would split the line in two, and the line numbers held in the index would no
  // longer fit.
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  Section* at = Find(Trim(section));
  if (at == nullptr) return false;
  const auto found = at->keys.find(Folded(Trim(key)));
  if (found == at->keys.end() || !found->second.hasValue) return false;
  Entry& entry = found->second;
  LineSpan& span = lines_[entry.line];

  // The line as ReplaceValue writes it: the text up to the value kept.
  const std::string_view content = Content(entry.line);
  // The entry has a value, so an equals sign is certain to be found here.
  std::size_t from = content.find('=') + 1;
  while (from < content.size() && IsBlank(content[from])) ++from;
  const std::string written = std::string(content.substr(0, from)) + std::string(value);
  // The new line is parsed again because its value may be trimmed or cut at a NUL, and because the
  // line can change its nature: "[k=1" given the value "x]" becomes the header "[k=x]" and is
  // refused.
  const std::optional<IniLine> parsed = ParseLine(written);
  if (!parsed || !parsed->hasValue) return false;  // a header has no value

  // The offset inside the new line is added to the line's start, which the replacement does not
  // move.
  const std::size_t valueBegin = span.begin + (parsed->value.data() - written.data());
  const std::size_t valueSize = parsed->value.size();
  const std::size_t oldSize = span.contentEnd - span.begin;
  bytes_.replace(span.begin, oldSize, written);
  // Adding before subtracting keeps the unsigned arithmetic from going below zero when the line
  // gets shorter. Going from "x=1" to "x=10" moves a later position 20 to 20 + 4 - 3 = 21.
  const auto shift = [&](std::size_t& position) { position = position + written.size() - oldSize; };
  for (std::size_t i = entry.line + 1; i < lines_.size(); ++i) {
    shift(lines_[i].begin);
    shift(lines_[i].contentEnd);
    shift(lines_[i].end);
  }
  // The edited line keeps its begin; only its two ends move.
  shift(span.contentEnd);
  shift(span.end);
  const auto shiftEntries = [&](Section& s) {
    for (auto& [name, e] : s.keys) {
      // Entries on earlier lines keep their place, and those without a value hold no real offset.
      // The edited entry is left out here and set below.
      if (e.line > entry.line && e.hasValue) shift(e.valueBegin);
    }
  };
  shiftEntries(nameless_);
  for (auto& [name, s] : sections_) shiftEntries(s);
  entry.valueBegin = valueBegin;
  entry.valueSize = valueSize;
  return true;
}

// Blanks after the equals sign are kept and those after the old value are dropped: "k =  1  " with
// the value 2 becomes "k =  2". The line break lies outside the content and survives.
std::string IniDocument::ReplaceValue(std::size_t line, std::string_view value) const {
  const std::string_view content = Content(line);
  const std::size_t equals = content.find('=');
  std::size_t from;
  std::string replacement;
  // An entry without an equals sign gets one directly after its name, so "key  " becomes "key=v".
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

// Only a nameless section without entries lacks a last line, and its new key goes to the very
// start of the text, ahead of any header.
std::string IniDocument::AddKey(const Section& section, const std::string& entry) const {
  std::size_t position = 0;
  std::string inserted = entry + "\r\n";
  if (section.lastLine) {
    const LineSpan& last = lines_[*section.lastLine];
    position = last.end;
    // The last line of the text has no break of its own, so one is put in first: "[A]\r\nx=1" plus
    // "y=2" gives "[A]\r\nx=1\r\ny=2\r\n".
    if (last.end == last.contentEnd) inserted = "\r\n" + inserted;
  }
  std::string bytes = bytes_;
  bytes.insert(position, inserted);
  return bytes;
}

std::string IniDocument::AddSection(std::string_view section, const std::string& entry) const {
  std::string bytes = bytes_;
  // A break is added only if the text does not end in one, and an empty text gets none, so the
  // header always starts a line.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
  bytes += "[" + std::string(section) + "]\r\n" + entry + "\r\n";
  return bytes;
}

}  // namespace plat
