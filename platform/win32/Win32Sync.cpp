// Named mutexes and named shared memory backed by the paging file.
#include "platform/SyncSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

class Win32SyncSystem final : public SyncSystem {
 public:
  // The mutex is created unowned, so even its creator must wait for it before entering what it
  // guards. When the name exists already, the handle returned refers to that same mutex.
  ObjectHandle CreateNamedMutex(const char* name, bool& alreadyExisted) override {
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
    // CreateMutexA also succeeds for an existing name, and only the last error tells the two cases
    // apart, so it is read before any other system call can change it.
    alreadyExisted = mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
    return Opaque(mutex);
  }

  WaitResult WaitForever(ObjectHandle mutex) override { return Wait(mutex, INFINITE); }

  WaitResult WaitAtMost(ObjectHandle mutex, std::uint32_t ms) override {
    // INFINITE is 0xFFFFFFFF, so a caller's largest number would turn a bounded wait into an
    // endless one; one millisecond less keeps it bounded, at some 49.7 days.
    return Wait(mutex, ms == INFINITE ? INFINITE - 1 : ms);
  }

  bool ReleaseMutex(ObjectHandle mutex) override {
    return ::ReleaseMutex(Native<HANDLE>(mutex)) != FALSE;
  }

  // If a mapping of this name exists, it is opened with the size it already has, and nothing here
  // reports that; MappedViewSize shows what was really mapped.
  ObjectHandle CreateSharedMapping(const char* name, std::uint32_t size) override {
    return Opaque(
        ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name));
  }

  void* MapWholeView(ObjectHandle mapping) override {
    return ::MapViewOfFile(Native<HANDLE>(mapping), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
  }

  void Unmap(void* view) override { ::UnmapViewOfFile(view); }

  ObjectHandle OpenExistingMutex(const char* name) override {
    return Opaque(::OpenMutexA(SYNCHRONIZE, FALSE, name));
  }

  ObjectHandle OpenMappingForReading(const char* name) override {
    return Opaque(::OpenFileMappingA(FILE_MAP_READ, FALSE, name));
  }

  const void* MapReadOnlyView(ObjectHandle mapping) override {
    return ::MapViewOfFile(Native<HANDLE>(mapping), FILE_MAP_READ, 0, 0, 0);
  }

  std::size_t MappedViewSize(const void* view) override {
    MEMORY_BASIC_INFORMATION region{};
    // The view must be the start of a region of mapped memory; a pointer into the middle of a page
    // or to heap memory yields 0. The size comes in whole pages: a mapping of 100 bytes reports
    // 4096.
    if (view == nullptr || ::VirtualQuery(view, &region, sizeof region) != sizeof region ||
        region.BaseAddress != view || region.Type != MEM_MAPPED) {
      return 0;
    }
    return region.RegionSize;
  }

  ObjectHandle OpenMappingForWriting(const char* name) override {
    return Opaque(::OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name));
  }

  void Close(ObjectHandle handle) override { ::CloseHandle(Native<HANDLE>(handle)); }

 private:
  static WaitResult Wait(ObjectHandle mutex, DWORD ms) {
    switch (::WaitForSingleObject(Native<HANDLE>(mutex), ms)) {
      case WAIT_OBJECT_0:
        return WaitResult::Signalled;
      case WAIT_ABANDONED:
        // The last owner's thread ended without releasing the mutex. The caller owns it now and
        // must release it, but the data it guards may be half changed.
        return WaitResult::Abandoned;
      case WAIT_TIMEOUT:
        return WaitResult::TimedOut;
      default:
        return WaitResult::Failed;
    }
  }
};

}  // namespace

SyncSystem& Sync() {
  static Win32SyncSystem sync;
  return sync;
}

}  // namespace plat::win32
