/*
 * Reads and writes single INI values, either in files on disk or in documents kept in memory, as
 * inMemory_ says. On disk, each lookup reads and parses the whole file, and a write rewrites all
 * of it. In memory, memory_ maps paths in NativePath form to shared documents, under memoryMutex_.
 * GetString and GetStruct fetch text through ValueOf, and GetInt converts what GetString returns.
 */
#include "inifiles/PortableProfileFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "inifiles/StructEncoding.h"

namespace plat {
namespace {

// memory_ is keyed by this form, so "a\b.ini" and "a/b.ini" are one file there; letter case is
// kept. path must not be null.
std::string NativePath(const char* path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

// kMissing is kept apart from kFailed because WriteString may create a missing file but must not
// overwrite one it could not read.
enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? ReadResult::kFailed : ReadResult::kRead;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and because buffered
  // bytes may fail only then.
  return std::fclose(file) == 0 && written;
}

// The loop stops at one character, so a fallback of three spaces becomes one space.
std::string DefaultWithoutTrailingSpaces(const char* fallback) {
  if (fallback == nullptr) return std::string();
  std::size_t length = std::strlen(fallback);
  while (length > 1 && fallback[length - 1] == ' ') --length;
  return std::string(fallback, length);
}

std::uint32_t CopyEntry(std::string_view value, char* buffer, std::uint32_t size) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  if (quoted) value.remove_prefix(1);
  // size must be at least 1, or size - 1 would wrap; GetString sees to that. For abc in double
  // quotes, size 10 gives abc, while size 4 has room for abc but still loses the c.
  std::size_t length = std::min<std::size_t>(value.size(), size - 1);
  // The system function drops the last character copied whenever the text
  // after the opening quote would fit in `size`, even when the buffer has
  // already cut the closing quote.
  if (quoted && size >= value.size() && length > 0) --length;
  std::memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
  return static_cast<std::uint32_t>(length);
}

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
  // Only lower-case prefixes count: "0x1F" is 31, but "0X1F" stops at the X and gives 0. "010" is
  // decimal 10.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
    base = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
    p += 2;
  }
  // Unsigned arithmetic wraps instead of overflowing: "4294967295" becomes -1. Conversion stops at
  // the first character that is no digit of the base, so "12ab" is 12.
  std::uint32_t total = 0;
  for (; DigitValue(*p) >= 0 && DigitValue(*p) < base; ++p) {
    total = total * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(DigitValue(*p));
  }
  if (negative) total = 0u - total;
  return static_cast<std::int32_t>(total);
}

}  // namespace

IniDocument ReadIniDocument(const char* path) {
  std::string bytes;
  if (ReadWholeFile(NativePath(path), bytes) != ReadResult::kRead) bytes.clear();
  return IniDocument(std::move(bytes));
}

std::uint32_t PortableProfileFiles::GetString(const char* path, const char* section,
                                              const char* key, const char* fallback, char* buffer,
                                              std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  std::optional<std::string> value;
  if (path != nullptr && section != nullptr && key != nullptr && *key != '\0') {
    value = ValueOf(path, section, key);
  }
  // An entry that is present but empty is copied as empty, not replaced by the fallback. The
  // fallback loses its enclosing quotes as an entry does.
  return CopyEntry(value ? *value : DefaultWithoutTrailingSpaces(fallback), buffer, size);
}

std::int32_t PortableProfileFiles::GetInt(const char* path, const char* section, const char* key,
                                          std::int32_t fallback) {
  // The system function reads the value into 30 characters.
  char text[30];
  // An absent key and an empty value both give the fallback; text without digits, such as "abc",
  // gives 0.
  if (GetString(path, section, key, "", text, sizeof text) == 0) return fallback;
  return ConvertInteger(text);
}

bool PortableProfileFiles::GetStruct(const char* path, const char* section, const char* key,
                                     void* buffer, std::uint32_t size) {
  if (path == nullptr || section == nullptr || key == nullptr) return false;
  if (buffer == nullptr && size > 0) return false;
  const std::optional<std::string> value = ValueOf(path, section, key);
  return value && DecodeStruct(value->c_str(), buffer, size);
}

bool PortableProfileFiles::WriteString(const char* path, const char* section, const char* key,
                                       const char* value) {
  if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return false;
  if (inMemory_) {
    const std::lock_guard<std::mutex> lock(memoryMutex_);
    const std::string& nativePath = HeldPath(path);
    const auto file = memory_.find(nativePath);
    if (file == memory_.end()) {
      memory_[nativePath] =
          std::make_shared<IniDocument>(IniDocument().WithValue(section, key, value));
      return true;
    }
    // Readers look values up under this lock, so a document no one was
    // handed (HeldDocument) is changed in place, which spares parsing the
    // whole file again.
    if (file->second.use_count() == 1 && file->second->WriteValueInPlace(section, key, value)) {
      return true;
    }
    // Whoever holds the old document keeps it unchanged, as only the pointer in memory_ is
    // replaced. A refused WriteValueInPlace has changed nothing, so WithValue starts from the same
    // text.
    file->second = std::make_shared<IniDocument>(file->second->WithValue(section, key, value));
    return true;
  }
  const std::string nativePath = NativePath(path);
  std::string bytes;
  // Returns before WriteWholeFile opens the file, which would empty it. A missing file goes on
  // with no bytes and is created.
  if (ReadWholeFile(nativePath, bytes) == ReadResult::kFailed) return false;
  return WriteWholeFile(nativePath, IniDocument(std::move(bytes)).WithValue(section, key, value));
}

bool PortableProfileFiles::CanOpenForReading(const char* path) {
  if (path == nullptr) return false;
  if (inMemory_) {
    const std::lock_guard<std::mutex> lock(memoryMutex_);
    return memory_.count(HeldPath(path)) > 0;
  }
  std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
  if (file == nullptr) return false;
  std::fgetc(file);  // a folder opens but cannot be read
  // An empty file counts as readable: fgetc meets its end, which is not an error.
  const bool readable = std::ferror(file) == 0;
  std::fclose(file);
  return readable;
}

// Loads nothing: a file is found in memory only after PutFile or WriteString has stored it.
void PortableProfileFiles::KeepFilesInMemory() { inMemory_ = true; }

void PortableProfileFiles::PutFile(const std::string& path, std::string bytes) {
  const std::lock_guard<std::mutex> lock(memoryMutex_);
  memory_[NativePath(path.c_str())] = std::make_shared<IniDocument>(std::move(bytes));
}

std::string PortableProfileFiles::HeldFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(memoryMutex_);
  const auto file = memory_.find(NativePath(path.c_str()));
  return file == memory_.end() ? std::string() : file->second->Bytes();
}

// The extra reference takes use_count above 1, so WriteString replaces the document instead of
// changing it while the caller holds it.
std::shared_ptr<const IniDocument> PortableProfileFiles::HeldDocument(const std::string& path) {
  const std::lock_guard<std::mutex> lock(memoryMutex_);
  const auto file = memory_.find(NativePath(path.c_str()));
  return file == memory_.end() ? nullptr : file->second;
}

std::optional<std::string> PortableProfileFiles::ValueOf(const char* path, const char* section,
                                                         const char* key) {
  if (inMemory_) {
    const std::lock_guard<std::mutex> lock(memoryMutex_);
    const auto file = memory_.find(HeldPath(path));
    if (file == memory_.end()) return std::nullopt;
    return file->second->Value(section, key);
  }
  std::string bytes;
  if (ReadWholeFile(NativePath(path), bytes) != ReadResult::kRead) bytes.clear();
  return IniDocument(std::move(bytes)).Value(section, key);
}

// Callers hold memoryMutex_, which guards the cached path and its native form. The reference is
// good until a call with another path overwrites lastNativePath_.
const std::string& PortableProfileFiles::HeldPath(const char* path) {
  if (lastPath_ != path) {
    lastPath_ = path;
    lastNativePath_ = NativePath(path);
  }
  return lastNativePath_;
}

}  // namespace plat
