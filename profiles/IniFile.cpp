/*
 * Binds one file path to the platform's profile-file functions and passes each read and write
 * straight to them. Integers are written as text through WriteString, while structures are decoded
 * into a temporary buffer first. AsSingleLineValue is a separate step: WriteString does not clean
 * its text, so callers apply it beforehand.
 */
#include "profiles/IniFile.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

IniFile::IniFile(plat::ProfileFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {}

std::string IniFile::GetString(const char* section, const char* key, const char* fallback) const {
  char buffer[kMaxTextLength + 1] = {};
  files_.GetString(path_.c_str(), section, key, fallback, buffer, sizeof buffer);
  // Guarantees an end for the string constructor, whatever the platform call left in the last
  // byte.
  buffer[kMaxTextLength] = '\0';
  return std::string(buffer);
}

std::int32_t IniFile::GetInt(const char* section, const char* key, std::int32_t fallback) const {
  return files_.GetInt(path_.c_str(), section, key, fallback);
}

bool IniFile::GetStruct(const char* section, const char* key, void* buffer,
                        std::uint32_t size) const {
  // Decoded aside so that an invalid value never leaves part of a record
  // behind, whichever way the platform function fills its buffer.
  std::vector<unsigned char> decoded(size);
  if (!files_.GetStruct(path_.c_str(), section, key, decoded.data(), size)) return false;
  // An empty vector may return a null pointer, which memcpy must not receive even for 0 bytes.
  if (size > 0) std::memcpy(buffer, decoded.data(), size);
  return true;
}

bool IniFile::WriteString(const char* section, const char* key, const char* text) const {
  return files_.WriteString(path_.c_str(), section, key, text);
}

bool IniFile::WriteInt(const char* section, const char* key, std::int32_t value) const {
  // The longest value, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  return WriteString(section, key, text);
}

const std::string& IniFile::Path() const { return path_; }

std::string AsSingleLineValue(std::string text) {
  for (char& c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20,
    // blanking accented letters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return text;
}
