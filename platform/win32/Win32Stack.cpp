// Gives back the stack pages a thread holds before it has used them.
#include <algorithm>
#include <cstdint>

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Platform.h"

namespace plat {

// Wine clears the top 960 KB of every thread's stack before the thread's
// first instruction, so those pages are resident though nothing is on them.
// The committed pages below the caller's frame are reset: their contents
// are dropped and they read as zero when the stack grows into them again.
// On Windows the stack below a new thread's frame is not committed yet, so
// nothing is reset there.
void ReleaseUnusedStack() {
  // Left alone below the frame: the calls made from here use it.
  constexpr std::uintptr_t kMargin = 64 * 1024;
  constexpr std::uintptr_t kPage = 4096;
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(&region, &region, sizeof region) != sizeof region) return;
  const std::uintptr_t frame = reinterpret_cast<std::uintptr_t>(&region);
  const std::uintptr_t bottom = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  if (frame - bottom <= kMargin) return;
  const std::uintptr_t top = (frame - kMargin) & ~(kPage - 1);
  for (std::uintptr_t at = bottom; at < top;) {
    if (::VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) != sizeof region)
      return;
    const std::uintptr_t regionEnd =
        reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    const std::uintptr_t end = std::min(regionEnd, top);
    // Guard pages and reserved pages stay as they are.
    if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE) {
      ::VirtualAlloc(reinterpret_cast<void*>(at), end - at, MEM_RESET, PAGE_READWRITE);
    }
    at = end;
  }
}

}  // namespace plat
