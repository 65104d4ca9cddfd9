// Loading libraries, their exports and their string resources.
#include <climits>
#include <cstddef>

#include "platform/Libraries.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

HMODULE Hmodule(ModuleHandle module) { return Native<HMODULE>(module); }

class Win32Libraries final : public Libraries {
 public:
  ModuleHandle Load(const char* path) override { return Opaque(::LoadLibraryA(path)); }

  void* Symbol(ModuleHandle module, const char* name) override {
    return reinterpret_cast<void*>(::GetProcAddress(Hmodule(module), name));
  }

  void Free(ModuleHandle module) override { ::FreeLibrary(Hmodule(module)); }

  std::size_t LoadString(ModuleHandle module, std::uint32_t id, char* buffer,
                         std::size_t size) override {
    // With no room even for the terminator, the buffer must not be touched.
    if (size == 0) return 0;
    buffer[0] = '\0';
    // With no module LoadStringA would read the program's own resources.
    if (module == 0) return 0;
    // LoadStringA takes an int, so a larger size is capped instead of turning negative.
    int capacity = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    int length = ::LoadStringA(Hmodule(module), id, buffer, capacity);
    // Zero means that the string was not found or is empty; both leave an empty buffer. Otherwise
    // the length excludes the terminator, and a text too long for the buffer is cut to fit.
    if (length <= 0) {
      buffer[0] = '\0';
      return 0;
    }
    return static_cast<std::size_t>(length);
  }
};

}  // namespace

Libraries& LibraryLoader() {
  // Built on the first call and shared by all later callers.
  static Win32Libraries libraries;
  return libraries;
}

}  // namespace plat::win32
