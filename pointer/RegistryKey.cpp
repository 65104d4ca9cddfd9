/*
 * Splits a full path into a root and a subkey, opens that key and moves text values through its
 * handle. An object holds at most one key, and a handle_ of 0 means none: reads and writes then
 * return 0. Each open first closes the previous key, so one object can serve several paths in
 * turn, and the destructor closes the last.
 */
#include "pointer/RegistryKey.h"

#include <cstring>

namespace {

struct RootName {
  const char* name;
  plat::RegistryRoot root;
};

constexpr RootName kRootNames[] = {
    {"HKEY_LOCAL_MACHINE", plat::RegistryRoot::LocalMachine},
    {"HKEY_CURRENT_USER", plat::RegistryRoot::CurrentUser},
    {"HKEY_CURRENT_CONFIG", plat::RegistryRoot::CurrentConfig},
    {"HKEY_CLASSES_ROOT", plat::RegistryRoot::ClassesRoot},
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const char* text, std::size_t length, const char* name) {
  // The root name inside the path ends at a backslash, not a terminator. Comparing lengths first
  // rules out prefixes and keeps the loop inside both texts.
  if (std::strlen(name) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (AsciiLower(text[i]) != AsciiLower(name[i])) return false;
  }
  return true;
}

struct ParsedPath {
  plat::RegistryRoot root;
  const char* subkey;  // points into the path
};

// A known root name before the first backslash selects that root and the
// rest is the subkey; anything else is a path below HKEY_LOCAL_MACHINE.
std::optional<ParsedPath> ParsePath(const char* path) {
  if (path == nullptr) return std::nullopt;
  const char* backslash = std::strchr(path, '\\');
  if (backslash == nullptr) return std::nullopt;
  const std::size_t firstLength = static_cast<std::size_t>(backslash - path);
  for (const RootName& entry : kRootNames) {
    if (EqualsIgnoringCase(path, firstLength, entry.name)) {
      return ParsedPath{entry.root, backslash + 1};
    }
  }
  // The first component belongs to the subkey here: "Software\Tools" keeps its full text.
  return ParsedPath{plat::RegistryRoot::LocalMachine, path};
}

}  // namespace

RegistryKey::RegistryKey(plat::Registry& registry) : registry_(registry) {}

RegistryKey::~RegistryKey() { Close(); }

int RegistryKey::Open(const char* path, std::uint32_t access) {
  return OpenPath(path, access, true);
}

int RegistryKey::OpenExisting(const char* path, std::uint32_t access) {
  return OpenPath(path, access, false);
}

int RegistryKey::OpenPath(const char* path, std::uint32_t access, bool createWhenMissing) {
  // Comes before the path is checked, so a refused path also leaves the object without a key.
  Close();
  const std::optional<ParsedPath> parsed = ParsePath(path);
  if (!parsed) return 0;
  const std::size_t length = std::strlen(parsed->subkey);
  // The terminator needs a place too: 259 characters fit, 260 do not.
  if (length >= kSubkeySize) return 0;

  root_ = parsed->root;
  std::memcpy(subkey_, parsed->subkey, length + 1);
  // A local receives the handle, so handle_ changes only after a call has succeeded.
  plat::KeyHandle opened = 0;
  if (registry_.OpenKey(*root_, subkey_, access, opened) ||
      (createWhenMissing && registry_.CreateKey(*root_, subkey_, opened))) {
    handle_ = opened;
    return 1;
  }
  subkey_[0] = '\0';
  return 0;
}

int RegistryKey::ReadString(const char* name, char* buffer, std::uint32_t size) {
  if (handle_ == 0 || buffer == nullptr || size == 0) return 0;
  // Carries the buffer size in and the stored byte count out. The two bytes "10" without a
  // terminator give 2, and the terminator goes to buffer[2].
  std::uint32_t stored = size;
  const bool read = registry_.QueryValue(handle_, name, buffer, stored);
  if (read && stored < size) {
    buffer[stored] = '\0';
    return 1;
  }
  // With the buffer exactly full there is no room to add a terminator, so the data must bring its
  // own.
  if (read && stored == size && buffer[size - 1] == '\0') return 1;
  buffer[0] = '\0';
  return 0;
}

int RegistryKey::WriteString(const char* name, const char* text) {
  if (handle_ == 0 || text == nullptr) return 0;
  const auto length = static_cast<std::uint32_t>(std::strlen(text) + 1);
  return registry_.SetStringValue(handle_, name, text, length) ? 1 : 0;
}

void RegistryKey::Close() {
  if (handle_ != 0) registry_.CloseKey(handle_);
  // Zeroing the handle makes a repeated Close harmless, such as the destructor's after an explicit
  // one.
  handle_ = 0;
  subkey_[0] = '\0';
}
