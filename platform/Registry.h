// The registry (advapi32).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

enum class RegistryRoot { LocalMachine, CurrentUser, CurrentConfig, ClassesRoot };

class Registry {
 public:
  virtual ~Registry() = default;

  virtual bool OpenKey(RegistryRoot root, const char* subkey, std::uint32_t access,
                       KeyHandle& key) = 0;  // RegOpenKeyExA
  virtual bool CreateKey(RegistryRoot root, const char* subkey,
                         KeyHandle& key) = 0;  // RegCreateKeyA
  // RegQueryValueExA: size is the buffer's capacity in bytes on entry and the
  // number of bytes stored on success. The value's type is not examined.
  virtual bool QueryValue(KeyHandle key, const char* name, void* buffer, std::uint32_t& size) = 0;
  // RegSetValueExA with REG_SZ and the given length in bytes.
  virtual bool SetStringValue(KeyHandle key, const char* name, const char* data,
                              std::uint32_t length) = 0;
  virtual void CloseKey(KeyHandle key) = 0;  // RegCloseKey
};

}  // namespace plat
