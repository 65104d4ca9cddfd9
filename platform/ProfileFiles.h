// The INI profile-file functions (GetPrivateProfile... / WritePrivateProfileStringA).
// Every call reads or writes the file on disk; nothing is cached.
#pragma once

#include <cstdint>

namespace plat {

class ProfileFiles {
 public:
  virtual ~ProfileFiles() = default;

  // GetPrivateProfileStringA: copies the value (or `fallback`) into buffer,
  // always terminated, and returns the number of characters copied.
  virtual std::uint32_t GetString(const char* path, const char* section, const char* key,
                                  const char* fallback, char* buffer, std::uint32_t size) = 0;
  // GetPrivateProfileIntA, its UINT result taken as a signed 32-bit value.
  virtual std::int32_t GetInt(const char* path, const char* section, const char* key,
                              std::int32_t fallback) = 0;
  // GetPrivateProfileStructA: true when the value is exactly 2 * size + 2 hex
  // digits with a matching checksum; only then is buffer written.
  virtual bool GetStruct(const char* path, const char* section, const char* key, void* buffer,
                         std::uint32_t size) = 0;
  // WritePrivateProfileStringA with a value (never NULL key or value).
  virtual bool WriteString(const char* path, const char* section, const char* key,
                           const char* value) = 0;
  // The file can be opened for reading (it is closed again at once).
  virtual bool CanOpenForReading(const char* path) = 0;
};

}  // namespace plat
