/*
 * Answers registry calls from two maps: one leads from a root and a lower-cased path to that key's
 * values, the other from a numeric handle to an opened key. OpenKey and CreateKey end in
 * IssueHandle, and KeyOfHandle turns the handle back into the values that QueryValue and
 * SetStringValue work on. The set-up and look-back functions address keys by path instead, need no
 * handle and write no log line. Handles hold pointers into the key map, so its entries must stay
 * where they are for as long as a handle is open.
 */
#include "platform/portable/MemoryRegistry.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace {

// Folds A to Z only; other bytes, such as accented letters, stay as they are and so must match
// exactly. Names are folded both when stored and when looked up, and a look-up that skipped this
// would miss.
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Whether a test made the name fail; most make none, and then no name is
// folded for the look-up.
bool Listed(const std::set<std::string>& failing, const std::string& name) {
  return !failing.empty() && failing.count(Lower(name)) != 0;
}

// A null subkey thus means the root itself, whose path is empty, and a null value name means the
// value with the empty name.
std::string NameOrDefault(const char* name) { return name == nullptr ? std::string() : name; }

// Without a NUL the search ends at bytes.end() and the whole value is the text, so strings stored
// without a terminator read correctly too.
std::string TextOf(const std::vector<std::uint8_t>& bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), 0);
  return std::string(bytes.begin(), end);
}

}  // namespace

const char* RegistryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  // Reached only by a number outside the enumerators; the log line still gets a printable root.
  return "?";
}

MemoryRegistry::MemoryRegistry(CallLog* log) : log_(log) {
  // Opening a root with a null or empty subkey looks up the empty path, which would fail without
  // these entries.
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser,
                            RegistryRoot::CurrentConfig, RegistryRoot::ClassesRoot}) {
    AddKey(root, "");
  }
}

bool MemoryRegistry::OpenKey(RegistryRoot root, const char* subkey, std::uint32_t /*access*/,
                             KeyHandle& key) {
  const std::string path = NameOrDefault(subkey);
  // Logged before any check, so calls that fail leave a line as well, with the path in the
  // caller's spelling.
  Log([&] { return std::string("RegOpenKey ") + RegistryRootName(root) + " " + path; });
  if (Listed(failOpen_, path)) return false;
  const auto found = keys_.find(IdOf(root, path));
  if (found == keys_.end()) return false;
  // The caller's key is assigned on success only; after a failure it still holds what it held
  // before.
  key = IssueHandle(root, path, found->second);
  return true;
}

bool MemoryRegistry::CreateKey(RegistryRoot root, const char* subkey, KeyHandle& key) {
  const std::string path = NameOrDefault(subkey);
  Log([&] { return std::string("RegCreateKey ") + RegistryRootName(root) + " " + path; });
  // Tested before EnsureKey runs, so a forced failure creates neither the key nor its parents.
  if (Listed(failCreate_, path)) return false;
  key = IssueHandle(root, path, EnsureKey(root, path));
  return true;
}

bool MemoryRegistry::QueryValue(KeyHandle key, const char* name, void* buffer,
                                std::uint32_t& size) {
  const std::string valueName = NameOrDefault(name);
  Log([&] { return "RegQueryValue " + valueName; });
  ValueMap* values = KeyOfHandle(key);
  if (values == nullptr) return false;
  const auto found = values->find(Lower(valueName));
  if (found == values->end()) return false;

  const std::vector<std::uint8_t>& bytes = found->second.bytes;
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  auto* out = static_cast<std::uint8_t*>(buffer);
  // On entry size is the capacity, on return the value's full length. A 6-byte value read with
  // size 4 copies 4 bytes, sets size to 6 and fails; a second call with 6 bytes of room succeeds.
  // A bad handle or a missing value leaves size as it was.
  if (needed > size) {
    std::copy_n(bytes.begin(), size, out);
    size = needed;
    return false;
  }
  std::copy_n(bytes.begin(), needed, out);
  size = needed;
  return true;
}

bool MemoryRegistry::SetStringValue(KeyHandle key, const char* name, const char* data,
                                    std::uint32_t length) {
  const std::string valueName = NameOrDefault(name);
  // The length is taken as given and no terminator is added: the stored value has one only if the
  // caller counted it.
  std::vector<std::uint8_t> bytes(data, data + length);
  // Has to come before the bytes are moved into the map below, since the line shows their text.
  Log([&] { return "RegSetValue " + valueName + " " + TextOf(bytes); });
  ValueMap* values = KeyOfHandle(key);
  // Forced failures apply to writes through a handle only; SetValue does not consult this list, so
  // a test can still prepare such a value.
  if (values == nullptr || Listed(failSetValue_, valueName)) return false;
  (*values)[Lower(valueName)] = Value{kString, std::move(bytes)};
  return true;
}

void MemoryRegistry::CloseKey(KeyHandle key) {
  const auto found = handles_.find(key);
  // A second close of the same handle ends up here, because the first one erased its entry.
  if (found == handles_.end()) {
    Log([&] { return "RegCloseKey invalid"; });
    return;
  }
  // The line reads the entry, so it must be written before the erase. Other handles to the same
  // key are separate entries and stay open.
  Log([&] {
    return std::string("RegCloseKey ") + RegistryRootName(found->second.root) + " " +
           found->second.path;
  });
  handles_.erase(found);
}

void MemoryRegistry::AddKey(RegistryRoot root, const std::string& path) { EnsureKey(root, path); }

void MemoryRegistry::SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                              std::uint32_t type, std::vector<std::uint8_t> bytes) {
  // Replaces the type and the bytes of a value whose name differs only in case; the key's other
  // values are kept.
  EnsureKey(root, path)[Lower(name)] = Value{type, std::move(bytes)};
}

void MemoryRegistry::SetString(RegistryRoot root, const std::string& path, const std::string& name,
                               const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The terminator is part of the stored size: "ab" takes 3 bytes, and QueryValue reports 3.
  bytes.push_back(0);
  SetValue(root, path, name, kString, std::move(bytes));
}

void MemoryRegistry::SetStringWithoutTerminator(RegistryRoot root, const std::string& path,
                                                const std::string& name, const std::string& text) {
  SetValue(root, path, name, kString, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryRegistry::FailOpen(const std::string& path) { failOpen_.insert(Lower(path)); }

void MemoryRegistry::FailCreate(const std::string& path) { failCreate_.insert(Lower(path)); }

void MemoryRegistry::FailSetValue(const std::string& name) { failSetValue_.insert(Lower(name)); }

bool MemoryRegistry::KeyExists(RegistryRoot root, const std::string& path) const {
  return FindKey(root, path) != nullptr;
}

std::optional<MemoryRegistry::Value> MemoryRegistry::GetValue(RegistryRoot root,
                                                              const std::string& path,
                                                              const std::string& name) const {
  const ValueMap* values = FindKey(root, path);
  if (values == nullptr) return std::nullopt;
  const auto found = values->find(Lower(name));
  if (found == values->end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> MemoryRegistry::GetString(RegistryRoot root, const std::string& path,
                                                     const std::string& name) const {
  const std::optional<Value> value = GetValue(root, path, name);
  if (!value) return std::nullopt;
  return TextOf(value->bytes);
}

MemoryRegistry::KeyId MemoryRegistry::IdOf(RegistryRoot root, const std::string& path) {
  return KeyId(root, Lower(path));
}

// A new key brings the keys above it, as RegCreateKey does.
MemoryRegistry::ValueMap& MemoryRegistry::EnsureKey(RegistryRoot root, const std::string& path) {
  // Returns the existing key, or builds the missing chain: for A\B\C it makes a, then a\b, and
  // finally a\b\c. The reference stays good while further keys are added, because std::map does
  // not move its entries; IssueHandle relies on this.
  KeyId id = IdOf(root, path);
  const auto found = keys_.find(id);
  if (found != keys_.end()) return found->second;
  for (std::size_t slash = path.find('\\'); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    // operator[] adds an empty key only where none exists, so a parent that is already there keeps
    // its values.
    keys_[IdOf(root, path.substr(0, slash))];
  }
  return keys_[std::move(id)];
}

const MemoryRegistry::ValueMap* MemoryRegistry::FindKey(RegistryRoot root,
                                                        const std::string& path) const {
  // Uses find rather than operator[], so looking back does not create the key asked about.
  const auto found = keys_.find(IdOf(root, path));
  return found == keys_.end() ? nullptr : &found->second;
}

MemoryRegistry::ValueMap* MemoryRegistry::KeyOfHandle(KeyHandle key) {
  const auto found = handles_.find(key);
  return found != handles_.end() ? found->second.values : nullptr;
}

KeyHandle MemoryRegistry::IssueHandle(RegistryRoot root, const std::string& path,
                                      ValueMap& values) {
  const KeyHandle key = nextHandle_++;
  handles_[key] = OpenKeyEntry{root, path, &values};
  return key;
}

}  // namespace plat
