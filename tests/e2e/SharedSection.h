// The monitor's shared settings section as another program sees it: opened by
// name (OpenFileMappingA, MapViewOfFile) and read under the named mutex
// (OpenMutexA), as the customizer does.
#pragma once

#include <windows.h>

#include <string>

#include "ExpectedBlock.h"

namespace e2e {

// Copies the whole section (42,796 bytes) under the mutex, waiting for it at
// most waitMs. On failure returns false and says why.
bool ReadSharedSection(Bytes* block, std::string* error, DWORD waitMs = 5000);
// The same without taking the mutex (to look while someone holds it).
bool PeekSharedSection(Bytes* block, std::string* error);
// Writes the whole block into the section under the mutex, as the customizer
// does before it notifies the monitor. On failure returns false and says why.
bool WriteSharedSection(const Bytes& block, std::string* error, DWORD waitMs = 5000);
// The size of the mapped view of the section (at least the block), 0 if none.
SIZE_T SharedSectionViewSize();

// Takes the named mutex for a moment: the result of the wait (WAIT_OBJECT_0,
// WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED when the mutex is missing).
DWORD ProbeSharedMutex(DWORD waitMs);

}  // namespace e2e
