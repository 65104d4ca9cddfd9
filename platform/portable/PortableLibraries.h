// Library loading of the portable backend: a test registers fake modules by
// path, each with its symbols and its string resources.
//
// Log lines, one per call, numbers decimal:
//   LoadLibrary <path>          (the path as given)
//   GetProcAddress <module> <name>
//   FreeLibrary <module>
//   LoadString <module> <id>
// <module> is the module's registered path, or #<handle> when the handle is
// not loaded.
//
// Loading a module again gives the same handle and counts; it is unloaded
// when freed as often. Paths match as on Windows (WindowsPath.h).
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Libraries.h"
#include "platform/portable/CallLog.h"

namespace plat {

class PortableLibraries : public Libraries {
 public:
  explicit PortableLibraries(CallLog* log = nullptr) : log_(log) {}

  ModuleHandle Load(const char* path) override;  // 0 for a path not registered
  void* Symbol(ModuleHandle module, const char* name) override;
  void Free(ModuleHandle module) override;
  // Copies the text, cut to size - 1 characters, always terminated; the
  // empty text for an unknown module or ID. Returns the characters copied.
  std::size_t LoadString(ModuleHandle module, std::uint32_t id, char* buffer,
                         std::size_t size) override;

  // Test hooks.
  void AddModule(const std::string& path, std::map<std::string, void*> symbols,
                 std::map<std::uint32_t, std::string> strings = {});
  bool IsLoaded(const std::string& path) const;

 private:
  struct Module {
    std::string path;
    std::map<std::string, void*> symbols;
    std::map<std::uint32_t, std::string> strings;
    ModuleHandle handle = 0;  // given at the first load, kept for later ones
    int loads = 0;
  };

  std::string NameOf(ModuleHandle module) const;
  Module* Loaded(ModuleHandle module);
  std::size_t IndexOf(const std::string& path) const;  // modules_.size() when not registered

  CallLog* log_;
  mutable std::mutex mutex_;
  std::vector<Module> modules_;
  ModuleHandle nextHandle_ = 0x70001;
};

}  // namespace plat
