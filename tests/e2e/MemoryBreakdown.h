// Where the private resident memory of a Wine process lies, by kind: each
// Linux mapping of its smaps, with its Private_Clean + Private_Dirty, is put
// in a kind by what Windows says of the same address in that process.
#pragma once

#include <windows.h>

#include <string>

namespace e2e::bench {

struct MemoryKinds {
  int threads = 0;
  // In MB. The stacks of every thread: the Windows stack and, above it,
  // Wine's own stack for the thread's system calls.
  double threadStacks = 0;
  double ownImage = 0;            // the program's .exe
  double libraryImages = 0;       // the DLLs and Wine's Linux libraries
  double windowsAllocations = 0;  // heaps, thread blocks, bitmaps: private commits
  double wineHeap = 0;            // Wine's Linux heap ([heap])
  double other = 0;               // mapped files and sections, Wine's own mappings

  double Total() const {
    return threadStacks + ownImage + libraryImages + windowsAllocations + wineHeap + other;
  }
};

// smaps: the text of the process's /proc/<pid>/smaps.
MemoryKinds PrivateMemoryByKind(DWORD processId, const std::string& smaps);

}  // namespace e2e::bench
