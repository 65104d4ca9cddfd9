// Library loading and string resources (kernel32, user32).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Handles.h"

namespace plat {

class Libraries {
 public:
  virtual ~Libraries() = default;

  virtual ModuleHandle Load(const char* path) = 0;                  // LoadLibraryA; 0 on failure
  virtual void* Symbol(ModuleHandle module, const char* name) = 0;  // GetProcAddress
  virtual void Free(ModuleHandle module) = 0;                       // FreeLibrary
  // LoadStringA: always terminates buffer; the empty text when it fails.
  virtual std::size_t LoadString(ModuleHandle module, std::uint32_t id, char* buffer,
                                 std::size_t size) = 0;
};

}  // namespace plat
