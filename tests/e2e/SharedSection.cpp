/*
 * Copies the whole settings block out of or into the named section, opening and closing the kernel
 * objects on each call so that no handle outlives it. The locked read and the write take the named
 * mutex around the copy, while the peek goes straight to the shared copying helper. Failures come
 * back as false with a text in the caller's error string; the two diagnostic functions answer with
 * a plain value instead.
 */
#include "SharedSection.h"

#include <cstring>

#include "Names.h"

namespace e2e {
namespace {

// Takes no lock itself: a caller that needs a consistent block must already own the mutex. On
// failure the block keeps its old contents.
bool CopySection(Bytes* block, std::string* error) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedSection);
  if (mapping == nullptr) {
    *error =
        "no section " + std::string(kSharedSection) + " (" + std::to_string(GetLastError()) + ")";
    return false;
  }
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    *error = "cannot map the section (" + std::to_string(GetLastError()) + ")";
    CloseHandle(mapping);
    return false;
  }
  // Zeroed first, so a failed query leaves RegionSize 0 and the copy is refused.
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(view, &info, sizeof info);
  // RegionSize is in whole pages and may exceed the block, hence a minimum and a copy of exactly
  // kBlockSize bytes.
  bool copied = info.RegionSize >= layout::kBlockSize;
  if (copied) {
    block->assign(static_cast<const unsigned char*>(view),
                  static_cast<const unsigned char*>(view) + layout::kBlockSize);
  } else {
    *error = "the section's view has only " + std::to_string(info.RegionSize) + " bytes";
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return copied;
}

}  // namespace

bool ReadSharedSection(Bytes* block, std::string* error, DWORD waitMs) {
  HANDLE lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedMutex);
  if (lock == nullptr) {
    *error = "no mutex " + std::string(kSharedMutex);
    return false;
  }
  const DWORD wait = WaitForSingleObject(lock, waitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
    *error = "the mutex was not had within " + std::to_string(waitMs) + " ms";
    CloseHandle(lock);
    return false;
  }
  const bool copied = CopySection(block, error);
  ReleaseMutex(lock);
  CloseHandle(lock);
  return copied;
}

// Works while another process holds the mutex and leaves an abandoned state for the next waiter to
// see, but may catch a half-finished write.
bool PeekSharedSection(Bytes* block, std::string* error) { return CopySection(block, error); }

bool WriteSharedSection(const Bytes& block, std::string* error, DWORD waitMs) {
  // Checked before anything is opened, because the memcpy below takes its length from the block.
  if (block.size() != layout::kBlockSize) {
    *error = "a block of " + std::to_string(block.size()) + " bytes";
    return false;
  }
  HANDLE lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedMutex);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedSection);
  void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  bool written = false;
  if (lock == nullptr || view == nullptr) {
    *error = "no mutex or no section to write (" + std::to_string(GetLastError()) + ")";
  } else {
    const DWORD wait = WaitForSingleObject(lock, waitMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
      std::memcpy(view, block.data(), block.size());
      ReleaseMutex(lock);
      written = true;
    } else {
      *error = "the mutex was not had within " + std::to_string(waitMs) + " ms";
    }
  }
  if (view != nullptr) UnmapViewOfFile(view);
  if (mapping != nullptr) CloseHandle(mapping);
  if (lock != nullptr) CloseHandle(lock);
  return written;
}

// Gives 0 when the section cannot be opened, mapped or queried. Otherwise the size is rounded up
// to pages: with 4,096-byte pages, a 5,000-byte section gives 8,192.
SIZE_T SharedSectionViewSize() {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedSection);
  if (mapping == nullptr) return 0;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  SIZE_T size = 0;
  if (view != nullptr) {
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(view, &info, sizeof info) != 0) size = info.RegionSize;
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return size;
}

DWORD ProbeSharedMutex(DWORD waitMs) {
  HANDLE lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedMutex);
  if (lock == nullptr) return WAIT_FAILED;
  const DWORD wait = WaitForSingleObject(lock, waitMs);
  // Ownership is handed back at once. This also uses up an abandoned state: a second probe of an
  // otherwise untouched mutex returns WAIT_OBJECT_0.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(lock);
  CloseHandle(lock);
  return wait;
}

}  // namespace e2e
