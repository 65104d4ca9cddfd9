// Named mutexes and named shared memory of the portable backend, shared by
// name within the process. A test plays the other process: it can hold a
// name open or own a mutex from outside, make a wait end abandoned or fail,
// make mapping creation fail, and read and write a mapping's bytes.
//
// A name lives while a handle, a view or the outside holds it; a mutex is
// owned by a thread, as on Windows (WaitForever by the owner nests, only the
// owner releases).
//
// Log lines, one per call. <object> is the object's name, or #<handle> when
// it has none or the handle is unknown; numbers decimal:
//   CreateMutex <object>
//   WaitForever <object>
//   WaitAtMost <object> <ms>
//   ReleaseMutex <object>
//   CreateMapping <object> <size>
//   MapView <object>
//   OpenMutex <name>        (logged also when the name does not exist)
//   OpenMappingForReading <name>
//   OpenMappingForWriting <name>
//   MapReadOnlyView <object>
//   Unmap <name>            (just "Unmap" for an unknown or unnamed view)
//   Close <object>
// MappedViewSize is not logged: it asks about a view without acting on any
// object, so adding the check leaves a caller's call sequence as it was.
//
// Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SyncSystem.h"
#include "platform/portable/CallLog.h"

namespace plat {

struct MappingBlock {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

class PortableSync : public SyncSystem {
 public:
  explicit PortableSync(CallLog* log = nullptr) : log_(log) {}

  ObjectHandle CreateNamedMutex(const char* name, bool& alreadyExisted) override;
  // Blocks while another thread owns the mutex or the outside holds it.
  WaitResult WaitForever(ObjectHandle mutex) override;
  // As WaitForever, for at most ms of real time.
  WaitResult WaitAtMost(ObjectHandle mutex, std::uint32_t ms) override;
  bool ReleaseMutex(ObjectHandle mutex) override;

  // Size 0 fails, as for a mapping without a file. An existing name is
  // opened with its own size.
  ObjectHandle CreateSharedMapping(const char* name, std::uint32_t size) override;
  void* MapWholeView(ObjectHandle mapping) override;
  void Unmap(void* view) override;
  void Close(ObjectHandle handle) override;
  ObjectHandle OpenExistingMutex(const char* name) override;
  ObjectHandle OpenMappingForReading(const char* name) override;
  // The view is the mapping's bytes, as for MapWholeView: the fake cannot
  // refuse a write, so a test checks the bytes stay as they were.
  const void* MapReadOnlyView(ObjectHandle mapping) override;
  // Exactly the mapping's size (this backend has no pages to round up to).
  std::size_t MappedViewSize(const void* view) override;
  ObjectHandle OpenMappingForWriting(const char* name) override;

  // --- The other process (not logged) ---

  // The outside opens the name, as a process that created it first; it
  // keeps it open from then on.
  void PreCreateMutex(const std::string& name);
  // Takes the mutex from outside, waiting until no thread here owns it.
  void HoldFromOutside(const std::string& name);
  void ReleaseFromOutside(const std::string& name);
  // The next wait ends Abandoned, with ownership, and an outside hold ends:
  // its owner went away.
  void InjectAbandoned(const std::string& name);
  // While set, every wait on the mutex fails at once.
  void FailWaits(const std::string& name, bool fail);
  void PreCreateMapping(const std::string& name, std::uint32_t size);
  void FailMappings(bool fail);

  // --- Reading ---

  // The mapping's bytes, for reading and writing, valid while the name
  // lives; empty for an unknown name.
  MappingBlock MappingBytes(const std::string& name);
  std::size_t Waiting(const std::string& name) const;  // threads blocked in WaitForever
  bool OwnedHere(const std::string& name) const;       // a thread of ours owns it
  std::size_t OpenHandles() const;
  std::size_t OpenViews() const;

 private:
  struct MutexObject {
    std::string name;
    std::thread::id owner;
    std::uint32_t depth = 0;
    bool heldOutside = false;
    std::size_t waiting = 0;
  };
  struct Mapping {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  struct Handle {
    std::shared_ptr<MutexObject> mutex;
    std::shared_ptr<Mapping> mapping;
  };

  WaitResult Wait(std::unique_lock<std::mutex>& lock, ObjectHandle mutex,
                  const std::uint32_t* ms);
  ObjectHandle OpenMapping(const char* name, const char* call);

  template <typename MakeLine>
  void Log(MakeLine&& makeLine) {
    LogTo(log_, std::forward<MakeLine>(makeLine));
  }
  std::string NameOf(ObjectHandle handle) const;
  std::shared_ptr<MutexObject> NamedMutex(const std::string& name) const;
  std::shared_ptr<MutexObject> OpenMutexFromOutside(const std::string& name);
  std::shared_ptr<Mapping> NamedMapping(const std::string& name) const;
  std::shared_ptr<MutexObject> MutexOf(ObjectHandle handle) const;

  CallLog* log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::weak_ptr<MutexObject>> mutexNames_;
  std::map<std::string, std::weak_ptr<Mapping>> mappingNames_;
  std::map<ObjectHandle, Handle> handles_;
  std::vector<std::pair<void*, std::shared_ptr<Mapping>>> views_;
  std::vector<std::shared_ptr<MutexObject>> outsideMutexes_;
  std::vector<std::shared_ptr<Mapping>> outsideMappings_;
  // Faults are kept by name, so that setting one never creates the name.
  std::set<std::string> abandonNext_;
  std::set<std::string> failingWaits_;
  bool failMappings_ = false;
  ObjectHandle nextHandle_ = 0x50001;
};

}  // namespace plat
