// Registry keys below the four predefined roots, string values only.
#include "platform/Registry.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer.
  return HKEY_LOCAL_MACHINE;
}

HKEY Hkey(KeyHandle key) { return Native<HKEY>(key); }

// A handle from OpenKey or CreateKey belongs to the caller, who ends its use with CloseKey; on
// failure both return false and leave key untouched.
class Win32Registry final : public Registry {
 public:
  bool OpenKey(RegistryRoot root, const char* subkey, std::uint32_t access,
               KeyHandle& key) override {
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(RootKey(root), subkey, 0, access, &opened) != ERROR_SUCCESS) return false;
    key = Opaque(opened);
    return true;
  }

  bool CreateKey(RegistryRoot root, const char* subkey, KeyHandle& key) override {
    HKEY created = nullptr;
    // An existing key is opened rather than refused, so success does not tell whether the key is
    // new.
    if (::RegCreateKeyA(RootKey(root), subkey, &created) != ERROR_SUCCESS) return false;
    key = Opaque(created);
    return true;
  }

  bool QueryValue(KeyHandle key, const char* name, void* buffer, std::uint32_t& size) override {
    // On failure the system may report the size it would need; the caller's
    // size keeps meaning the buffer's capacity.
    DWORD stored = size;
    // The value's type is not asked for, so data of another type than a string comes back as raw
    // bytes too. The registry keeps strings as they were written, so the result may lack a
    // terminator; size is the only sure bound on it.
    if (::RegQueryValueExA(Hkey(key), name, nullptr, nullptr, static_cast<BYTE*>(buffer),
                           &stored) != ERROR_SUCCESS) {
      return false;
    }
    size = stored;
    return true;
  }

  bool SetStringValue(KeyHandle key, const char* name, const char* data,
                      std::uint32_t length) override {
    // The length is stored as given, in bytes, and for REG_SZ it has to count the terminator:
    // "abc" needs 4.
    return ::RegSetValueExA(Hkey(key), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            length) == ERROR_SUCCESS;
  }

  void CloseKey(KeyHandle key) override { ::RegCloseKey(Hkey(key)); }
};

}  // namespace

Registry& RegistryAccess() {
  static Win32Registry registry;
  return registry;
}

}  // namespace plat::win32
