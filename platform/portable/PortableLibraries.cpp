/*
 * Stands in for the system's loader with a list of registered modules, searched by path when
 * loading and by handle afterwards. AddModule has to register a path before Load can succeed. A
 * handle is valid while its module's load count is above zero, which is what Loaded and NameOf
 * test. One mutex guards the list, the counts and the next handle.
 */
#include "platform/portable/PortableLibraries.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/portable/WindowsPath.h"

namespace plat {

ModuleHandle PortableLibraries::Load(const char* path) {
  const std::string wanted = path != nullptr ? path : "";
  LogTo(log_, [&] { return "LoadLibrary " + wanted; });
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t index = IndexOf(wanted);
  if (index == modules_.size()) return 0;
  Module& module = modules_[index];
  // Zero marks a module that has not been loaded yet. A module loaded, freed and loaded again gets
  // its first handle back, for example 0x70001 both times.
  if (module.handle == 0) module.handle = nextHandle_++;
  ++module.loads;
  return module.handle;
}

void* PortableLibraries::Symbol(ModuleHandle module, const char* name) {
  const std::string wanted = name != nullptr ? name : "";
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged under the lock, because NameOf walks the module list.
  LogTo(log_, [&] { return "GetProcAddress " + NameOf(module) + " " + wanted; });
  const Module* loaded = Loaded(module);
  if (loaded == nullptr) return nullptr;
  auto found = loaded->symbols.find(wanted);
  return found != loaded->symbols.end() ? found->second : nullptr;
}

void PortableLibraries::Free(ModuleHandle module) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The name is taken before the count drops: after the last free NameOf would give "#458753" for
  // handle 0x70001 instead of the path.
  LogTo(log_, [&] { return "FreeLibrary " + NameOf(module); });
  // A handle that is not loaded is ignored, so surplus frees cannot push the count below zero.
  if (Module* loaded = Loaded(module)) --loaded->loads;
}

std::size_t PortableLibraries::LoadString(ModuleHandle module, std::uint32_t id, char* buffer,
                                          std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  LogTo(log_, [&] { return "LoadString " + NameOf(module) + " " + std::to_string(id); });
  if (buffer == nullptr || size == 0) return 0;
  // Set before the look-ups, so that the early returns below leave an empty text.
  buffer[0] = '\0';
  const Module* loaded = Loaded(module);
  if (loaded == nullptr) return 0;
  auto found = loaded->strings.find(id);
  if (found == loaded->strings.end()) return 0;
  // One byte is kept for the terminator: "hello" with size 4 copies "hel" and returns 3.
  const std::size_t length = std::min(found->second.size(), size - 1);
  std::memcpy(buffer, found->second.data(), length);
  buffer[length] = '\0';
  return length;
}

void PortableLibraries::AddModule(const std::string& path, std::map<std::string, void*> symbols,
                                  std::map<std::uint32_t, std::string> strings) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_.push_back(Module{path, std::move(symbols), std::move(strings), 0, 0});
}

bool PortableLibraries::IsLoaded(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t index = IndexOf(path);
  return index != modules_.size() && modules_[index].loads > 0;
}

// --- Helpers; the caller holds mutex_ ---

std::string PortableLibraries::NameOf(ModuleHandle module) const {
  for (const Module& entry : modules_) {
    if (entry.handle == module && entry.loads > 0) return entry.path;
  }
  return "#" + std::to_string(module);
}

PortableLibraries::Module* PortableLibraries::Loaded(ModuleHandle module) {
  for (Module& entry : modules_) {
    if (entry.handle == module && entry.loads > 0) return &entry;
  }
  return nullptr;
}

std::size_t PortableLibraries::IndexOf(const std::string& path) const {
  // If two registered paths match, the one added first is found.
  auto found = std::find_if(modules_.begin(), modules_.end(),
                            [&](const Module& entry) { return SameWindowsPath(entry.path, path); });
  return static_cast<std::size_t>(found - modules_.begin());
}

}  // namespace plat
