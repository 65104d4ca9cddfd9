// The portable INI functions with every write added to the call log, so that
// a test sees when config.ini was written relative to everything else.
//
// Log line, one per WriteString:  WriteProfileString <section> <key> <value>
// Reads are not logged.
#pragma once

#include "platform/portable/CallLog.h"
#include "inifiles/PortableProfileFiles.h"

namespace plat {

class LoggedProfileFiles : public ProfileFiles {
 public:
  explicit LoggedProfileFiles(CallLog* log = nullptr) : log_(log) {}

  std::uint32_t GetString(const char* path, const char* section, const char* key,
                          const char* fallback, char* buffer, std::uint32_t size) override {
    return files_.GetString(path, section, key, fallback, buffer, size);
  }
  std::int32_t GetInt(const char* path, const char* section, const char* key,
                      std::int32_t fallback) override {
    return files_.GetInt(path, section, key, fallback);
  }
  bool GetStruct(const char* path, const char* section, const char* key, void* buffer,
                 std::uint32_t size) override {
    return files_.GetStruct(path, section, key, buffer, size);
  }
  bool WriteString(const char* path, const char* section, const char* key,
                   const char* value) override {
    LogTo(log_,
          [&] { return std::string("WriteProfileString ") + section + " " + key + " " + value; });
    return files_.WriteString(path, section, key, value);
  }
  bool CanOpenForReading(const char* path) override { return files_.CanOpenForReading(path); }

  PortableProfileFiles& Files() { return files_; }

 private:
  CallLog* log_;
  PortableProfileFiles files_;
};

}  // namespace plat
