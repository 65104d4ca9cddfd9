// The INI profile-file functions on real files through C stdio: the portable
// backend's, and qmxprofile's in every build, so that the tool reads a file
// the same way on Linux and on Windows. Each call reads the whole file from
// disk; nothing is cached.
// Or, for a test that runs them many thousand times a second, on files held in
// memory only, each parsed once per change (KeepFilesInMemory).
//
// Reading follows the system functions:
// - Lines end at CR, LF or CRLF; a last line without a line break counts.
//   Blanks (space, tab, VT, FF and ^Z) are trimmed around lines, names and
//   values, and around the section and key names asked for.
// - "[name]": a line that, trimmed, starts with '[' and holds a ']' opens a
//   section; its name is everything between the '[' and the last ']', with
//   blanks trimmed (so "[ Setting ]" is "Setting"). Lines before the first
//   header form a section with the empty name.
// - Every other non-blank line is an entry "name=value" split at its first
//   '='. A line without '=' is a name with no value: asking for it gives the
//   default, and it hides a later key of that name. ';' and '#' have no
//   meaning of their own: a comment line is an entry whose name no real key
//   has (";x=1" is found by the key ";x", as by the system functions).
// - Section and key names match without regard to ASCII case.
// - Only the first section of a name is searched; a later section of the same
//   name is never read. The first of repeated keys wins.
// - GetString strips one pair of matching surrounding '"' or '\'' from the
//   value, and from the default too, whose trailing spaces are removed first
//   (its first character is always kept). An empty key name gives the default.
//   A value longer than the buffer is cut to size - 1 characters, and the
//   result is then that length. Like the system function, when the quoted
//   value without its opening quote is exactly `size` characters long, the
//   closing quote is cut by the buffer and one more character is removed.
// - GetInt reads up to 29 characters of the value and converts them as the
//   system's Rtl conversion does: leading characters up to ' ' skipped, an
//   optional '+' or '-', then base 16 after "0x", 8 after "0o", 2 after "0b"
//   (lower-case prefixes only), else base 10; digits up to the first other
//   character; overflow wraps modulo 2^32. An absent key and an empty value
//   (also "" in quotes) give the default.
// - GetStruct decodes the value as it stands in the file (no quotes
//   stripped, no length cut).
// - A missing or unreadable file reads as an empty one.
//
// Writing keeps every other byte of the file as it was:
// - an existing key (the first in the first section of that name) has its
//   value replaced in place: the key, the '=' and the blanks after it and the
//   line break stay; a key line without '=' gets "=value";
// - a missing key is added after the last non-blank line of the section;
// - a missing section is added at the end of the file as "[section]" and the
//   key, after a line break if the file does not end in one;
// - a missing file is created; the lines written end in CRLF.
//
// Deliberate differences from the system functions:
// - Case is folded for ASCII letters only, not for other ANSI letters.
// - The file is read as 8-bit text as it stands: no byte-order marks and no
//   UTF-16 files. A NUL byte ends the name or value it is in.
// - A NULL section or key (the name lists) is not supported and gives the
//   default; WriteString with a NULL argument (deleting) writes nothing.
// - A default is treated as above even where the system copies it unchanged
//   (a path whose folder is missing).
// - GetStruct takes only a sound value: exactly 2 * size + 2 hexadecimal
//   digits with a matching checksum. The system decodes the first digits of
//   any longer value, takes any character as a digit, and may fill the buffer
//   before it checks the checksum; here the buffer is untouched unless the
//   value is sound.
// - A line with an empty key name ("=value") is found by the system when the
//   empty key is asked for; here asking for the empty key gives the default.
// - WriteString edits the file text; a writer that rebuilds the file from its
//   parsed entries (as the Wine implementation does) gives the same values
//   when read back but not the same bytes.
// - Paths are Windows paths: a backslash is taken as a folder separator.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ProfileFiles.h"
#include "inifiles/IniDocument.h"

namespace plat {

// The file parsed as the readers above parse it, for tools that point at
// its lines (IniDocument: an entry's line, a section header's, every entry
// of a key); an empty document when the file cannot be read.
IniDocument ReadIniDocument(const char* path);

class PortableProfileFiles : public ProfileFiles {
 public:
  std::uint32_t GetString(const char* path, const char* section, const char* key,
                          const char* fallback, char* buffer, std::uint32_t size) override;
  std::int32_t GetInt(const char* path, const char* section, const char* key,
                      std::int32_t fallback) override;
  bool GetStruct(const char* path, const char* section, const char* key, void* buffer,
                 std::uint32_t size) override;
  bool WriteString(const char* path, const char* section, const char* key,
                   const char* value) override;
  bool CanOpenForReading(const char* path) override;

  // From now on every file is one held here, never one on disk; a file not
  // put here or written is missing.
  void KeepFilesInMemory();
  // Holds bytes as the file at path (after KeepFilesInMemory).
  void PutFile(const std::string& path, std::string bytes);
  // The bytes of the file held at path; empty when there is none.
  std::string HeldFile(const std::string& path);
  // The file held at path as parsed and written here; none when there is
  // none. For a test's own thread: later writes leave this one as it is.
  std::shared_ptr<const IniDocument> HeldDocument(const std::string& path);

 private:
  // The value of the key in the file at path (read from disk for this call,
  // or held here, looked up under the lock); none when there is none.
  std::optional<std::string> ValueOf(const char* path, const char* section, const char* key);

  bool inMemory_ = false;
  std::mutex memoryMutex_;
  std::unordered_map<std::string, std::shared_ptr<IniDocument>> memory_;  // by native path
  // The native form of a path of a held file; the caller holds memoryMutex_.
  const std::string& HeldPath(const char* path);

  // The path last asked for and its native form: a reader asks for the same
  // file many times in a row.
  std::string lastPath_;
  std::string lastNativePath_;
};

}  // namespace plat
