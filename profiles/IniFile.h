// Access to one INI file by path through the system's profile-file functions.
// Nothing is cached: every call sees the file as it is on disk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ProfileFiles.h"

class IniFile {
 public:
  IniFile(plat::ProfileFiles& files, std::string path);

  // At most kMaxTextLength characters; `fallback` when the key is absent.
  std::string GetString(const char* section, const char* key, const char* fallback) const;
  // GetPrivateProfileIntA; `fallback` when the key is absent.
  std::int32_t GetInt(const char* section, const char* key, std::int32_t fallback) const;
  // Decodes a structure value of `size` bytes; `buffer` is written only when
  // the value is valid.
  bool GetStruct(const char* section, const char* key, void* buffer, std::uint32_t size) const;
  // Writes key=text, creating the file, the section or the key as needed.
  bool WriteString(const char* section, const char* key, const char* text) const;
  // The value as signed decimal text.
  bool WriteInt(const char* section, const char* key, std::int32_t value) const;

  const std::string& Path() const;

  static constexpr std::uint32_t kMaxTextLength = 2047;

 private:
  plat::ProfileFiles& files_;
  std::string path_;
};

// A text as one INI value: a line break or other control character in it
// would start a new line, key or section of the file, so each becomes a blank.
std::string AsSingleLineValue(std::string text);
