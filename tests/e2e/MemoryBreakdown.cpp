/*
 * Sorts a process's private resident memory into kinds by joining two views of the same addresses:
 * the Linux mappings parsed from its smaps text, and what Windows reports for each mapping's
 * start. The thread stacks and the base of the .exe are gathered first, since the sorting loop
 * compares every mapping that has private pages with them. Each such mapping goes whole into the
 * first kind that fits, so the order of the tests decides where overlapping cases land.
 */
#include "MemoryBreakdown.h"

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace e2e::bench {
namespace {

// A thread's stack: the Windows stack [deallocation, base) and Wine's stack
// for the thread, the allocation that begins at base.
struct StackRange {
  std::uintptr_t deallocation;
  std::uintptr_t base;
};

// The deallocation stack field of a 32-bit thread block.
constexpr std::uintptr_t kDeallocationStackOffset = 0xE0C;

using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// The thread snapshot covers the whole system whatever process id it is given, so entries are
// filtered by owner. A thread that cannot be opened or read is left out, which also lowers the
// thread count the caller derives from the result.
std::vector<StackRange> ThreadStacks(HANDLE process, DWORD processId) {
  std::vector<StackRange> stacks;
  const auto query = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  if (query == nullptr) return stacks;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return stacks;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    // THREAD_BASIC_INFORMATION, class 0: the thread block's address second.
    struct {
      LONG exitStatus;
      void* threadBlock;
      void* clientId[2];
      ULONG_PTR affinity;
      LONG priority;
      LONG basePriority;
    } basic{};
    ULONG length = 0;
    NT_TIB block{};
    std::uint32_t deallocation = 0;
    SIZE_T read = 0;
    // A negative status means failure. The order matters: the query supplies the thread block's
    // address that both reads of the other process depend on.
    if (query(thread, 0, &basic, sizeof basic, &length) >= 0 &&
        ReadProcessMemory(process, basic.threadBlock, &block, sizeof block, &read) &&
        ReadProcessMemory(process, static_cast<char*>(basic.threadBlock) + kDeallocationStackOffset,
                          &deallocation, sizeof deallocation, &read)) {
      stacks.push_back({deallocation, reinterpret_cast<std::uintptr_t>(block.StackBase)});
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return stacks;
}

// The allocation of the process's .exe: its first module.
std::uintptr_t OwnImageBase(DWORD processId) {
  // On failure the result is 0, which matches no image allocation, so the .exe's pages are then
  // counted with the libraries.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  MODULEENTRY32 entry;
  entry.dwSize = sizeof entry;
  std::uintptr_t base = 0;
  if (Module32First(snapshot, &entry)) base = reinterpret_cast<std::uintptr_t>(entry.modBaseAddr);
  CloseHandle(snapshot);
  return base;
}

// Searches the file name for ".so" anywhere, not just at its end, so that "/usr/lib/libc.so.6"
// counts; a directory with ".so" in its name does not.
bool IsLinuxLibrary(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return file.find(".so") != std::string::npos;
}

struct Mapping {
  std::uintptr_t start = 0;
  std::string name;
  double privateKb = 0;
};

// "start-end perms offset device inode [name]" heads each mapping; its
// "Private_Clean:" and "Private_Dirty:" lines follow.
std::vector<Mapping> Mappings(const std::string& smaps) {
  std::vector<Mapping> mappings;
  std::istringstream lines(smaps);
  for (std::string line; std::getline(lines, line);) {
    unsigned long start = 0;
    unsigned long end = 0;
    int nameAt = 0;
    // Suppressed fields and %n do not add to the count, so a heading line yields exactly 2. An
    // attribute line such as "Anonymous: 4 kB" yields 1, because "A" reads as hex but no "-"
    // follows. For an unnamed mapping the name is empty.
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &nameAt) == 2 &&
        nameAt > 0) {
      mappings.push_back({start, line.substr(nameAt), 0});
      continue;
    }
    double kb = 0;
    // An attribute line belongs to the latest heading, so one before any heading is ignored. Clean
    // 8 kB and dirty 12 kB add up to 20.
    if (!mappings.empty() && (std::sscanf(line.c_str(), "Private_Clean: %lf", &kb) == 1 ||
                              std::sscanf(line.c_str(), "Private_Dirty: %lf", &kb) == 1)) {
      mappings.back().privateKb += kb;
    }
  }
  return mappings;
}

}  // namespace

MemoryKinds PrivateMemoryByKind(DWORD processId, const std::string& smaps) {
  MemoryKinds kinds;
  // Query access serves VirtualQueryEx and read access serves ReadProcessMemory. If the process
  // cannot be opened, every figure stays 0.
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return kinds;
  const std::vector<StackRange> stacks = ThreadStacks(process, processId);
  kinds.threads = static_cast<int>(stacks.size());
  const std::uintptr_t ownImage = OwnImageBase(processId);
  for (const Mapping& mapping : Mappings(smaps)) {
    if (mapping.privateKb == 0) continue;
    const double mb = mapping.privateKb / 1024.0;
    MEMORY_BASIC_INFORMATION info{};
    // A short result means Windows could not describe the address; info then gives no usable type,
    // and only the stack ranges and the mapping's name can place it.
    const bool known = VirtualQueryEx(process, reinterpret_cast<void*>(mapping.start), &info,
                                      sizeof info) == sizeof info;
    const auto allocation = reinterpret_cast<std::uintptr_t>(info.AllocationBase);
    bool stack = false;
    // With a range of 0x100000 to 0x200000, a mapping at 0x1F0000 matches by address. One at
    // 0x200000 lies outside the half-open range and matches only if its allocation begins there.
    for (const StackRange& range : stacks) {
      stack = stack || (mapping.start >= range.deallocation && mapping.start < range.base) ||
              (known && allocation == range.base);
    }
    // Stacks must be tested before private commits, since a Windows stack is itself committed
    // private memory and would otherwise be counted as a Windows allocation.
    if (mapping.name == "[heap]") {
      kinds.wineHeap += mb;
    } else if (stack) {
      kinds.threadStacks += mb;
    } else if (known && info.Type == MEM_IMAGE) {
      (allocation == ownImage ? kinds.ownImage : kinds.libraryImages) += mb;
    } else if (IsLinuxLibrary(mapping.name)) {
      kinds.libraryImages += mb;
    } else if (known && info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
      kinds.windowsAllocations += mb;
    } else {
      kinds.other += mb;
    }
  }
  CloseHandle(process);
  return kinds;
}

}  // namespace e2e::bench
