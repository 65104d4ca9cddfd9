// Named mutexes and named shared memory (kernel32).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Handles.h"

namespace plat {

// TimedOut only from a bounded wait.
enum class WaitResult { Signalled, Abandoned, Failed, TimedOut };

class SyncSystem {
 public:
  virtual ~SyncSystem() = default;

  // CreateMutexA(NULL, FALSE, name); alreadyExisted reports ERROR_ALREADY_EXISTS.
  virtual ObjectHandle CreateNamedMutex(const char* name, bool& alreadyExisted) = 0;
  virtual WaitResult WaitForever(ObjectHandle mutex) = 0;  // WaitForSingleObject INFINITE
  virtual WaitResult WaitAtMost(ObjectHandle mutex, std::uint32_t ms) = 0;  // ... with ms
  virtual bool ReleaseMutex(ObjectHandle mutex) = 0;

  // CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, size, name).
  virtual ObjectHandle CreateSharedMapping(const char* name, std::uint32_t size) = 0;
  // MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0).
  virtual void* MapWholeView(ObjectHandle mapping) = 0;
  virtual void Unmap(void* view) = 0;

  // For a reader that must never change the block: an existing mutex opened
  // to wait for and release only (OpenMutexA(SYNCHRONIZE, FALSE, name)), an
  // existing mapping opened for reading (OpenFileMappingA(FILE_MAP_READ,
  // FALSE, name)) and a read-only view of it (MapViewOfFile with
  // FILE_MAP_READ). 0 or null when the name does not exist.
  virtual ObjectHandle OpenExistingMutex(const char* name) = 0;
  virtual ObjectHandle OpenMappingForReading(const char* name) = 0;
  virtual const void* MapReadOnlyView(ObjectHandle mapping) = 0;
  // For the customizer's side, which writes the block back: an existing
  // mapping opened for reading and writing (OpenFileMappingA(FILE_MAP_READ |
  // FILE_MAP_WRITE, FALSE, name)), mapped with MapWholeView.
  virtual ObjectHandle OpenMappingForWriting(const char* name) = 0;

  // How many bytes can be read from the start of a view that MapWholeView or
  // MapReadOnlyView returned: VirtualQuery's RegionSize at the view's base,
  // which is the mapping's size rounded up to whole pages. A mapping of an
  // existing name keeps the size its creator gave it, so a caller checks
  // this before reading a layout of known size. 0 when view is not the base
  // of a view.
  virtual std::size_t MappedViewSize(const void* view) = 0;

  virtual void Close(ObjectHandle handle) = 0;  // CloseHandle
};

}  // namespace plat
