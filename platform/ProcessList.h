// The system's process list (Toolhelp).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

struct ProcessEntry {
  std::uint32_t processId = 0;
  char exeFile[260] = {};  // file name with extension, without folder
};

class ProcessList {
 public:
  virtual ~ProcessList() = default;

  // CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0); 0 when it fails.
  virtual ObjectHandle Snapshot() = 0;
  virtual bool First(ObjectHandle snapshot, ProcessEntry& entry) = 0;  // Process32First
  virtual bool Next(ObjectHandle snapshot, ProcessEntry& entry) = 0;   // Process32Next
  virtual void Close(ObjectHandle snapshot) = 0;                       // CloseHandle
  // lstrcmpiA(a, b) == 0: the same name without regard to case, as the
  // system's locale folds it (accented letters included).
  virtual bool SameNameIgnoringCase(const char* a, const char* b) = 0;
};

}  // namespace plat
