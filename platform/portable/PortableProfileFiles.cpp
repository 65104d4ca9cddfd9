/*
 * Reads and writes INI files with the C file functions, following the trimming, quoting and number
 * rules of the Windows profile calls. No state is kept between calls: each look-up loads the file,
 * splits it into lines and lets Locate find the section and key by parsing line after line. A
 * write splices the new text into the original bytes and rewrites the whole file, so that
 * comments, blank lines and the order of entries survive. The views passed around point into an
 * IniText or a caller's string, which must outlive them.
 */
#include "platform/portable/PortableProfileFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/StructEncoding.h"

namespace plat {
namespace {

// The characters the system functions trim: space, tab to CR, and ^Z.
bool IsBlank(char c) { return (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Without a NUL, find gives npos and substr returns the whole text.
std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// Other bytes are compared as they are, so accented letters in section and key names must match
// exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Turns backslashes into slashes so that a path written for Windows opens on the host. The path
// must not be null; callers check that first.
std::string NativePath(const char* path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the file is closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? ReadResult::kFailed : ReadResult::kRead;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. It
  // also flushes buffered bytes, so it can be the step that fails.
  return std::fclose(file) == 0 && written;
}

// One line of the file: its text runs from begin to contentEnd, its line
// break (CRLF, LF or CR; none on a last line without one) up to end.
struct LineSpan {
  std::size_t begin;
  std::size_t contentEnd;
  std::size_t end;
};

// Lines are kept as offsets, not views, so they stay right when the IniText is moved or returned.
struct IniText {
  std::string bytes;
  std::vector<LineSpan> lines;

  std::string_view Content(std::size_t i) const {
    return std::string_view(bytes).substr(lines[i].begin, lines[i].contentEnd - lines[i].begin);
  }
};

IniText SplitLines(std::string bytes) {
  IniText text{std::move(bytes), {}};
  const std::string& b = text.bytes;
  std::size_t begin = 0;
  // "a=1\r\nb" gives the spans 0, 3, 5 and 5, 6, 6. A break at the very end of the file does not
  // produce another, empty line.
  while (begin < b.size()) {
    std::size_t contentEnd = b.find_first_of("\r\n", begin);
    if (contentEnd == std::string::npos) contentEnd = b.size();
    std::size_t end = contentEnd;
    if (end < b.size()) end += (b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n') ? 2 : 1;
    text.lines.push_back({begin, contentEnd, end});
    begin = end;
  }
  return text;
}

IniText LoadIniText(const char* path) {
  std::string bytes;
  // A read that failed midway may have left part of the file in bytes. Clearing it makes an
  // unreadable file look empty, so look-ups find nothing in it.
  if (ReadWholeFile(NativePath(path), bytes) != ReadResult::kRead) bytes.clear();
  return SplitLines(std::move(bytes));
}

// A non-blank line: a section header or an entry with or without a value.
struct IniLine {
  bool isSection = false;
  std::string_view name;
  bool hasValue = false;
  std::string_view value;
};

// Comments get no special treatment: ";a=1" is an entry named ";a". It therefore counts as a line
// of its section when Locate looks for the section's end.
std::optional<IniLine> ParseLine(std::string_view content) {
  const std::string_view text = Trim(content);
  if (text.empty()) return std::nullopt;
  IniLine line;
  // The last bracket closes the name: "[a]b]" is the section "a]b", and text after the bracket is
  // ignored. A line that opens a bracket without closing it is an ordinary entry, so "[x=1" has
  // the key "[x".
  const std::size_t close = text.rfind(']');
  if (text.front() == '[' && close != std::string_view::npos) {
    line.isSection = true;
    line.name = CutAtNul(Trim(text.substr(1, close - 1)));
    return line;
  }
  // The first '=' divides the line, so "a=b=c" gives a the value "b=c".
  const std::size_t equals = text.find('=');
  line.name = CutAtNul(Trim(text.substr(0, equals)));
  if (equals != std::string_view::npos) {
    line.hasValue = true;
    line.value = CutAtNul(Trim(text.substr(equals + 1)));
  }
  return line;
}

// Where a key is, or would go, in the first section of a name.
struct Location {
  bool sectionFound = false;
  std::optional<std::size_t> lastLine;  // last non-blank line of the section, header included
  std::optional<std::size_t> keyLine;   // first entry of the key
  std::optional<std::size_t> headerLine;
};

// Looking for z in section a of the lines [a], x=1, a blank one, y=2, [b] gives headerLine 0,
// lastLine 3 and no keyLine. Blank lines do not move lastLine, so a new key lands before the gap
// that precedes the next section.
Location Locate(const IniText& text, std::string_view section, std::string_view key) {
  Location at;
  bool inside = section.empty();  // the nameless part before the first header
  // The nameless part counts as found even in an empty file, so WriteString does not add a "[]"
  // header for it.
  at.sectionFound = inside;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const std::optional<IniLine> line = ParseLine(text.Content(i));
    if (!line) continue;
    if (line->isSection) {
      if (inside) break;  // a later section of the same name is never read
      inside = SameName(line->name, section);
      if (inside) {
        at.sectionFound = true;
        at.lastLine = i;
        at.headerLine = i;
      }
      continue;
    }
    if (!inside) continue;
    at.lastLine = i;
    if (SameName(line->name, key)) {
      at.keyLine = i;
      break;
    }
  }
  return at;
}

// The value of the key as it stands in the file; none for an absent key or a
// key line without '='.
std::optional<std::string> FindValue(const char* path, const char* section, const char* key) {
  const IniText text = LoadIniText(path);
  const Location at = Locate(text, Trim(section), Trim(key));
  if (!at.keyLine) return std::nullopt;
  // Holds a line for certain: Locate sets keyLine only where ParseLine returned one.
  const std::optional<IniLine> line = ParseLine(text.Content(*at.keyLine));
  if (!line->hasValue) return std::nullopt;
  return std::string(line->value);
}

std::string DefaultWithoutTrailingSpaces(const char* fallback) {
  if (fallback == nullptr) return std::string();
  // Keeps the first character even if it is a space, so a default of two spaces becomes one. Only
  // spaces are dropped here, not tabs.
  std::size_t length = std::strlen(fallback);
  while (length > 1 && fallback[length - 1] == ' ') --length;
  return std::string(fallback, length);
}

// Strips one pair of matching quotes and cuts the text to the buffer; size must be at least 1. For
// "abc" in quotes, size 5 gives abc, while sizes 4 and 3 both give ab: at 4 the remaining abc and
// its quote are cut to 3 characters and then lose one more. A lone quote is not a pair and is
// kept.
std::uint32_t CopyEntry(std::string_view value, char* buffer, std::uint32_t size) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  if (quoted) value.remove_prefix(1);
  std::size_t length = std::min<std::size_t>(value.size(), size - 1);
  // The system function drops the last character copied whenever the text
  // after the opening quote would fit in `size`, even when the buffer has
  // already cut the closing quote.
  if (quoted && size >= value.size() && length > 0) --length;
  std::memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
  return static_cast<std::uint32_t>(length);
}

// Letters run up to 35 whatever the base; the caller stops at a digit that is not below its base.
int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The system's text-to-integer conversion with base 0.
std::int32_t ConvertInteger(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0' && *p <= ' ') ++p;
  bool negative = false;
  if (*p == '+') {
    ++p;
  } else if (*p == '-') {
    negative = true;
    ++p;
  }
  int base = 10;
  // The prefix follows the sign and must be in lower case: "-0x10" gives -16, but "0X10" stops at
  // the X and gives 0. A leading zero alone does not mean octal, so "010" is 10.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
    base = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
    p += 2;
  }
  // Unsigned so that large numbers wrap instead of overflowing: "4294967295" comes out as -1. Text
  // without digits leaves 0.
  std::uint32_t total = 0;
  for (; DigitValue(*p) >= 0 && DigitValue(*p) < base; ++p) {
    total = total * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(DigitValue(*p));
  }
  if (negative) total = 0u - total;
  return static_cast<std::int32_t>(total);
}

// Changes only the value part of the line and keeps the key's spelling, the blanks round '=' and
// the line break. Writing 2 turns "a = 1  " into "a = 2", and a bare "a  " into "a=2".
std::string ReplaceValue(const IniText& text, std::size_t lineIndex, const std::string& value) {
  const std::string_view content = text.Content(lineIndex);
  const std::size_t equals = content.find('=');
  std::size_t from;
  std::string replacement;
  if (equals == std::string_view::npos) {
    from = content.size();
    while (from > 0 && IsBlank(content[from - 1])) --from;
    replacement = "=" + value;
  } else {
    from = equals + 1;
    while (from < content.size() && IsBlank(content[from])) ++from;
    replacement = value;
  }
  std::string bytes = text.bytes;
  // from counts within the line, so the line's start is added to get the place in the file.
  bytes.replace(text.lines[lineIndex].begin + from, content.size() - from, replacement);
  return bytes;
}

std::string AddKey(const IniText& text, const Location& at, const std::string& entry) {
  std::size_t position = 0;
  std::string inserted = entry + "\r\n";
  // No last line means the nameless part has no entries; the new one then goes to the very top of
  // the file.
  if (at.lastLine) {
    const LineSpan& last = text.lines[*at.lastLine];
    position = last.end;
    // The line has no break of its own, so one is put in front; otherwise the entry would run on
    // from it, as in "[a]k=v".
    if (last.end == last.contentEnd) inserted = "\r\n" + inserted;
  }
  std::string bytes = text.bytes;
  bytes.insert(position, inserted);
  return bytes;
}

std::string AddSection(const IniText& text, std::string_view section, const std::string& entry) {
  std::string bytes = text.bytes;
  // An empty file gets no leading break, and one that already ends in a break gets no second one.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
  bytes += "[" + std::string(section) + "]\r\n" + entry + "\r\n";
  return bytes;
}

}  // namespace

std::optional<ProfileEntry> FindProfileEntry(const char* path, const char* section,
                                             const char* key) {
  const IniText text = LoadIniText(path);
  const Location at = Locate(text, Trim(section), Trim(key));
  if (!at.keyLine) return std::nullopt;
  const std::optional<IniLine> line = ParseLine(text.Content(*at.keyLine));
  ProfileEntry entry;
  entry.line = *at.keyLine + 1;
  // For a key without '=' the entry is still returned, with its line but no value assigned;
  // FindValue reports such a key as absent.
  if (line->hasValue) entry.value = std::string(line->value);
  return entry;
}

std::vector<std::size_t> ProfileEntryLines(const char* path, const char* section, const char* key) {
  const IniText text = LoadIniText(path);
  const std::string_view sectionName = Trim(section), keyName = Trim(key);
  std::vector<std::size_t> lines;
  bool inside = sectionName.empty();
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const std::optional<IniLine> line = ParseLine(text.Content(i));
    if (!line) continue;
    if (line->isSection) {
      inside = SameName(line->name, sectionName);
    } else if (inside && SameName(line->name, keyName)) {
      lines.push_back(i + 1);
    }
  }
  return lines;
}

std::optional<std::size_t> FindProfileSection(const char* path, const char* section) {
  const IniText text = LoadIniText(path);
  // Only headerLine matters here, and it is set before any entry is compared, so the empty key
  // does no harm. The nameless part has no header and gives none.
  const Location at = Locate(text, Trim(section), "");
  if (!at.headerLine) return std::nullopt;
  return *at.headerLine + 1;
}

std::uint32_t PortableProfileFiles::GetString(const char* path, const char* section,
                                              const char* key, const char* fallback, char* buffer,
                                              std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  std::optional<std::string> value;
  // An empty key takes the default at once; searched for, it would match a line such as "=x".
  if (path != nullptr && section != nullptr && key != nullptr && *key != '\0') {
    value = FindValue(path, section, key);
  }
  // An entry that is present but empty, "k=", gives the empty text, not the default. A default
  // goes through CopyEntry too and loses its quotes in the same way.
  return CopyEntry(value ? *value : DefaultWithoutTrailingSpaces(fallback), buffer, size);
}

std::int32_t PortableProfileFiles::GetInt(const char* path, const char* section, const char* key,
                                          std::int32_t fallback) {
  // The system function reads the value into 30 characters.
  char text[30];
  // With an empty default, length 0 means the key is absent or its value empty, and both give
  // fallback. A value without digits, such as "abc", gives 0 instead.
  if (GetString(path, section, key, "", text, sizeof text) == 0) return fallback;
  return ConvertInteger(text);
}

bool PortableProfileFiles::GetStruct(const char* path, const char* section, const char* key,
                                     void* buffer, std::uint32_t size) {
  if (path == nullptr || section == nullptr || key == nullptr) return false;
  if (buffer == nullptr && size > 0) return false;
  // Takes the value straight from the file, so it is neither cut to 30 characters nor stripped of
  // quotes.
  const std::optional<std::string> value = FindValue(path, section, key);
  return value && DecodeStruct(value->c_str(), buffer, size);
}

bool PortableProfileFiles::WriteString(const char* path, const char* section, const char* key,
                                       const char* value) {
  // A null key or value is refused; it does not delete anything.
  if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return false;
  const std::string nativePath = NativePath(path);
  std::string bytes;
  // A missing file passes with no bytes and is created by the write below. One that exists but
  // cannot be read must stop here, or it would be replaced by the new entry alone.
  if (ReadWholeFile(nativePath, bytes) == ReadResult::kFailed) return false;
  const IniText text = SplitLines(std::move(bytes));

  const std::string_view sectionName = Trim(section);
  const std::string_view keyName = Trim(key);
  const Location at = Locate(text, sectionName, keyName);
  const std::string entry = std::string(keyName) + "=" + value;
  // The order matters: an existing key is changed in place, then a known section is extended, and
  // only then is a new section appended.
  if (at.keyLine) return WriteWholeFile(nativePath, ReplaceValue(text, *at.keyLine, value));
  if (at.sectionFound) return WriteWholeFile(nativePath, AddKey(text, at, entry));
  return WriteWholeFile(nativePath, AddSection(text, sectionName, entry));
}

bool PortableProfileFiles::CanOpenForReading(const char* path) {
  if (path == nullptr) return false;
  std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
  if (file == nullptr) return false;
  std::fgetc(file);  // a folder opens but cannot be read
  // In an empty file fgetc meets the end, which is not an error, so the file counts as readable.
  const bool readable = std::ferror(file) == 0;
  std::fclose(file);
  return readable;
}

}  // namespace plat
