// The process list of the portable backend: a test sets the processes; a
// snapshot copies them as they are at that moment.
//
// Log lines: "ProcessSnapshot" per Snapshot and "CloseSnapshot" per Close.
// First and Next read the snapshot already taken and are not logged, nor
// is SameNameIgnoringCase.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ProcessList.h"
#include "platform/portable/CallLog.h"

namespace plat {

struct FakeProcess {
  std::uint32_t processId = 0;
  std::string exeFile;  // cut to 259 characters in an entry
};

class PortableProcessList : public ProcessList {
 public:
  explicit PortableProcessList(CallLog* log = nullptr) : log_(log) {}

  ObjectHandle Snapshot() override;  // 0 while failing
  bool First(ObjectHandle snapshot, ProcessEntry& entry) override;
  bool Next(ObjectHandle snapshot, ProcessEntry& entry) override;
  void Close(ObjectHandle snapshot) override;
  // Folds case as Windows does in the Western code page (1252): ASCII and
  // the accented letters of that page.
  bool SameNameIgnoringCase(const char* a, const char* b) override;

  // Test hooks.
  void SetProcesses(std::vector<FakeProcess> processes);
  void FailSnapshots(bool fail);
  std::size_t OpenSnapshots() const;

 private:
  struct Taken {
    std::vector<FakeProcess> processes;
    std::size_t next = 0;
  };

  bool Read(ObjectHandle snapshot, std::size_t index, ProcessEntry& entry);

  CallLog* log_;
  mutable std::mutex mutex_;
  std::vector<FakeProcess> processes_;
  std::map<ObjectHandle, Taken> snapshots_;
  bool failSnapshots_ = false;
  ObjectHandle nextHandle_ = 0x60001;
};

}  // namespace plat
