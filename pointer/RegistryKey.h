// One registry key, opened by a full path whose first component names the
// root ("HKEY_CURRENT_USER\Control Panel\Mouse"), with string values read and
// written in it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Registry.h"

// KEY_ALL_ACCESS.
constexpr std::uint32_t kKeyAllAccess = 0xF003F;

class RegistryKey {
 public:
  static constexpr std::uint32_t kSubkeySize = 260;

  explicit RegistryKey(plat::Registry& registry);
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Closes any key held, then opens the key of `path`, or creates it when it
  // cannot be opened. 1 on success; 0 for a path without a backslash, a path
  // below the root longer than the subkey field, or when both calls fail.
  int Open(const char* path, std::uint32_t access);
  // The same, but a key that cannot be opened is not created: for look-ups
  // that only read.
  int OpenExisting(const char* path, std::uint32_t access);

  // Reads value `name` (null: the key's default value) as text. On success the
  // buffer holds a terminated string, also when the stored data lacks its
  // terminator; data that fills all `size` bytes without one is refused.
  // With no key open the buffer is left untouched; any other failure leaves
  // an empty string in it, because the system's query leaves the buffer's
  // contents undefined when the value does not fit. 1 when read, else 0.
  int ReadString(const char* name, char* buffer, std::uint32_t size);

  // Writes `text` as REG_SZ, its terminator included. 1 when written, else 0.
  int WriteString(const char* name, const char* text);

  void Close();

 private:
  int OpenPath(const char* path, std::uint32_t access, bool createWhenMissing);

  plat::KeyHandle handle_ = 0;
  std::optional<plat::RegistryRoot> root_;  // of the last path opened
  char subkey_[kSubkeySize] = {};
  plat::Registry& registry_;
};
