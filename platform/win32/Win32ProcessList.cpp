// The system's process list through a Toolhelp snapshot.

#include <cstddef>
#include <cstring>

#include "platform/ProcessList.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

// The ANSI record, as the system expects its dwSize.
static_assert(sizeof(PROCESSENTRY32) == 296);
// CopyEntry bounds its copy by the system's field alone, so this equality is what keeps the copy
// inside entry.exeFile.
static_assert(sizeof(PROCESSENTRY32::szExeFile) == sizeof(ProcessEntry::exeFile));

void CopyEntry(const PROCESSENTRY32& system, ProcessEntry& entry) {
  entry.processId = system.th32ProcessID;
  // The scan stops one short of the field, so even a name that fills it without a terminator
  // leaves room for the one written below.
  std::size_t length = ::strnlen(system.szExeFile, sizeof system.szExeFile - 1);
  std::memcpy(entry.exeFile, system.szExeFile, length);
  entry.exeFile[length] = '\0';
}

// Callers take a Snapshot, call First once, then Next until it returns false, and Close the handle
// at the end.
class Win32ProcessList final : public ProcessList {
 public:
  ObjectHandle Snapshot() override {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Toolhelp reports failure as INVALID_HANDLE_VALUE, not null; it becomes 0 here.
    return snapshot == INVALID_HANDLE_VALUE ? 0 : Opaque(snapshot);
  }

  bool First(ObjectHandle snapshot, ProcessEntry& entry) override {
    PROCESSENTRY32 system{};
    system.dwSize = sizeof system;
    if (!::Process32First(Native<HANDLE>(snapshot), &system)) return false;
    CopyEntry(system, entry);
    return true;
  }

  bool Next(ObjectHandle snapshot, ProcessEntry& entry) override {
    PROCESSENTRY32 system{};
    system.dwSize = sizeof system;
    // False means the end of the list as well as an error, and leaves entry as it was.
    if (!::Process32Next(Native<HANDLE>(snapshot), &system)) return false;
    CopyEntry(system, entry);
    return true;
  }

  void Close(ObjectHandle snapshot) override { ::CloseHandle(Native<HANDLE>(snapshot)); }

  bool SameNameIgnoringCase(const char* a, const char* b) override {
    return ::lstrcmpiA(a, b) == 0;
  }
};

}  // namespace

ProcessList& Processes() {
  static Win32ProcessList processes;
  return processes;
}

}  // namespace plat::win32
