// Named mutexes and named shared memory (kernel32).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

enum class WaitResult { Signalled, Abandoned, Failed };

class SyncSystem {
 public:
  virtual ~SyncSystem() = default;

  // CreateMutexA(NULL, FALSE, name); alreadyExisted reports ERROR_ALREADY_EXISTS.
  virtual ObjectHandle CreateNamedMutex(const char* name, bool& alreadyExisted) = 0;
  virtual WaitResult WaitForever(ObjectHandle mutex) = 0;  // WaitForSingleObject INFINITE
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

  virtual void Close(ObjectHandle handle) = 0;  // CloseHandle
};

}  // namespace plat
