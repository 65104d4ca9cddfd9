/*
 * Reads one int32 from the named section: it maps the section read-only, takes the mutex just for
 * the four-byte copy, then undoes each step on the way out.
 */
#include "SharedBlockReader.h"

#include <windows.h>

#include <cstring>

#include "Names.h"
#include "Wait.h"

namespace e2e {

std::optional<std::int32_t> ReadSharedInt32(std::size_t offset) {
  HANDLE lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedMutex);
  if (lock == nullptr) return std::nullopt;
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedSection);
  std::optional<std::int32_t> value;
  if (section != nullptr) {
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    if (view != nullptr) {
      const DWORD waited = WaitForSingleObject(lock, kBoundMs);
      // WAIT_ABANDONED also makes this thread the owner, so both results read and then release.
      if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        std::int32_t read;
        std::memcpy(&read, static_cast<const unsigned char*>(view) + offset, sizeof read);
        value = read;
        ReleaseMutex(lock);
      }
      UnmapViewOfFile(view);
    }
    CloseHandle(section);
  }
  CloseHandle(lock);
  return value;
}

}  // namespace e2e
