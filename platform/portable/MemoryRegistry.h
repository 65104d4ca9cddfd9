// A registry held in memory: keys by root and path, values by name, both
// without regard to case, answering Registry the way advapi32 would. Each
// root itself (the empty path) exists from the start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/portable/CallLog.h"

namespace plat {

class MemoryRegistry : public Registry {
 public:
  // Value types, with the system's numbers.
  static constexpr std::uint32_t kString = 1;  // REG_SZ
  static constexpr std::uint32_t kBinary = 3;  // REG_BINARY
  static constexpr std::uint32_t kDword = 4;   // REG_DWORD

  struct Value {
    std::uint32_t type = kString;
    std::vector<std::uint8_t> bytes;
  };

  // Every call is added to `log`, when given, as one line: "RegOpenKey <root>
  // <path>", "RegCreateKey <root> <path>", "RegQueryValue <name>",
  // "RegSetValue <name> <text>", "RegCloseKey <root> <path>".
  explicit MemoryRegistry(CallLog* log = nullptr);

  bool OpenKey(RegistryRoot root, const char* subkey, std::uint32_t access,
               KeyHandle& key) override;
  bool CreateKey(RegistryRoot root, const char* subkey, KeyHandle& key) override;
  // A value larger than the capacity fails as ERROR_MORE_DATA does: size
  // becomes the size needed and the buffer is scribbled over with the start
  // of the value, so that a caller relying on its earlier contents is caught.
  bool QueryValue(KeyHandle key, const char* name, void* buffer, std::uint32_t& size) override;
  bool SetStringValue(KeyHandle key, const char* name, const char* data,
                      std::uint32_t length) override;
  void CloseKey(KeyHandle key) override;

  // Setting up: each creates the key and the keys above it.
  void AddKey(RegistryRoot root, const std::string& path);
  void SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                std::uint32_t type, std::vector<std::uint8_t> bytes);
  void SetString(RegistryRoot root, const std::string& path, const std::string& name,
                 const std::string& text);  // REG_SZ with its terminator
  void SetStringWithoutTerminator(RegistryRoot root, const std::string& path,
                                  const std::string& name, const std::string& text);

  // Making calls fail: opening or creating the key `path` below any root.
  void FailOpen(const std::string& path);
  void FailCreate(const std::string& path);
  void FailSetValue(const std::string& name);

  // Looking back.
  bool KeyExists(RegistryRoot root, const std::string& path) const;
  std::optional<Value> GetValue(RegistryRoot root, const std::string& path,
                                const std::string& name) const;
  // The value's text up to its first NUL; none when the value is missing.
  std::optional<std::string> GetString(RegistryRoot root, const std::string& path,
                                       const std::string& name) const;
  std::size_t OpenHandleCount() const { return handles_.size(); }

 private:
  using KeyId = std::pair<RegistryRoot, std::string>;  // path in lower case
  using ValueMap = std::map<std::string, Value>;       // name in lower case

  struct OpenKeyEntry {
    RegistryRoot root;
    std::string path;  // as the caller wrote it
    ValueMap* values;  // the key's values: keys are never removed
  };

  static KeyId IdOf(RegistryRoot root, const std::string& path);
  ValueMap& EnsureKey(RegistryRoot root, const std::string& path);
  const ValueMap* FindKey(RegistryRoot root, const std::string& path) const;
  ValueMap* KeyOfHandle(KeyHandle key);
  KeyHandle IssueHandle(RegistryRoot root, const std::string& path, ValueMap& values);
  template <typename MakeLine>
  void Log(MakeLine&& makeLine) {
    LogTo(log_, std::forward<MakeLine>(makeLine));
  }

  CallLog* log_;
  std::map<KeyId, ValueMap> keys_;
  std::map<KeyHandle, OpenKeyEntry> handles_;
  KeyHandle nextHandle_ = 0x100;  // never reused, so a closed handle stays invalid
  std::set<std::string> failOpen_;
  std::set<std::string> failCreate_;
  std::set<std::string> failSetValue_;
};

const char* RegistryRootName(RegistryRoot root);

}  // namespace plat
