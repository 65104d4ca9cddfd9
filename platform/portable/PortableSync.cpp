/*
 * Keeps mutexes and mappings as reference-counted objects shared by handles, views and the
 * outside, while the name maps hold only weak references, so a name vanishes with its last holder.
 * Creating or opening yields a handle, through which later calls find the object. One lock,
 * mutex_, guards all this state, and changed_ wakes blocked waits when a mutex is freed or a wait
 * is to fail. The calls for the other process alter the same objects by name, without a handle.
 */
#include "platform/portable/PortableSync.h"

#include <algorithm>
#include <chrono>

namespace plat {

ObjectHandle PortableSync::CreateNamedMutex(const char* name, bool& alreadyExisted) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string wanted = name != nullptr ? name : "";
  std::shared_ptr<MutexObject> object = NamedMutex(wanted);
  alreadyExisted = object != nullptr;
  if (object == nullptr) {
    object = std::make_shared<MutexObject>();
    object->name = wanted;
    if (!wanted.empty()) mutexNames_[wanted] = object;
  }
  const ObjectHandle handle = nextHandle_++;
  handles_[handle].mutex = object;
  // Logged after the handle is stored, since NameOf looks it up; a first, unnamed mutex logs as
  // #327681, which is 0x50001.
  Log([&] { return "CreateMutex " + NameOf(handle); });
  return handle;
}

WaitResult PortableSync::WaitForever(ObjectHandle mutex) {
  std::unique_lock<std::mutex> lock(mutex_);
  Log([&] { return "WaitForever " + NameOf(mutex); });
  return Wait(lock, mutex, nullptr);
}

WaitResult PortableSync::WaitAtMost(ObjectHandle mutex, std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  Log([&] { return "WaitAtMost " + NameOf(mutex) + " " + std::to_string(ms); });
  return Wait(lock, mutex, &ms);
}

// Shared by both waits; a null ms means no limit. The caller passes mutex_ locked, and blocking
// gives it up so that other threads can release.
WaitResult PortableSync::Wait(std::unique_lock<std::mutex>& lock, ObjectHandle mutex,
                              const std::uint32_t* ms) {
  // This reference keeps the object alive if its handle is closed during the wait.
  std::shared_ptr<MutexObject> object = MutexOf(mutex);
  if (object == nullptr) return WaitResult::Failed;
  const std::thread::id self = std::this_thread::get_id();
  auto failing = [&] { return failingWaits_.count(object->name) != 0; };
  auto ready = [&] {
    // The owner passes at once, which lets waits nest: two waits take depth to 2, and two releases
    // are needed to free it. A failing name ends the wait whatever the ownership.
    return failing() || ((object->depth == 0 || object->owner == self) && !object->heldOutside);
  };
  // Timed waits count too. A wait that need not block keeps the lock throughout, so Waiting()
  // never sees it.
  ++object->waiting;
  bool readyInTime = true;
  if (ms == nullptr) {
    changed_.wait(lock, ready);
  } else {
    readyInTime = changed_.wait_for(lock, std::chrono::milliseconds(*ms), ready);
  }
  --object->waiting;
  if (!readyInTime) return WaitResult::TimedOut;
  if (failing()) return WaitResult::Failed;
  object->owner = self;
  ++object->depth;
  // The mark is used up only here, so a wait that timed out or failed leaves it for the next one
  // that succeeds.
  return abandonNext_.erase(object->name) != 0 ? WaitResult::Abandoned : WaitResult::Signalled;
}

bool PortableSync::ReleaseMutex(ObjectHandle mutex) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "ReleaseMutex " + NameOf(mutex); });
  std::shared_ptr<MutexObject> object = MutexOf(mutex);
  if (object == nullptr || object->depth == 0 || object->owner != std::this_thread::get_id()) {
    return false;
  }
  if (--object->depth == 0) {
    object->owner = std::thread::id();
    // Waits on every mutex share changed_, so waking just one could pick a thread that waits for
    // another mutex.
    changed_.notify_all();
  }
  return true;
}

ObjectHandle PortableSync::CreateSharedMapping(const char* name, std::uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string wanted = name != nullptr ? name : "";
  if (failMappings_ || size == 0) {
    Log([&] {
      return "CreateMapping " + (wanted.empty() ? "#0" : wanted) + " " + std::to_string(size);
    });
    return 0;
  }
  std::shared_ptr<Mapping> mapping = NamedMapping(wanted);
  // An existing mapping keeps its size and bytes: asking for 128 of a 64-byte one logs 128 but
  // gives a handle to the 64.
  if (mapping == nullptr) {
    mapping = std::make_shared<Mapping>();
    mapping->name = wanted;
    mapping->bytes.assign(size, 0);
    if (!wanted.empty()) mappingNames_[wanted] = mapping;
  }
  const ObjectHandle handle = nextHandle_++;
  handles_[handle].mapping = mapping;
  Log([&] { return "CreateMapping " + NameOf(handle) + " " + std::to_string(size); });
  return handle;
}

void* PortableSync::MapWholeView(ObjectHandle mapping) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "MapView " + NameOf(mapping); });
  auto found = handles_.find(mapping);
  if (found == handles_.end() || found->second.mapping == nullptr) return nullptr;
  void* view = found->second.mapping->bytes.data();
  // The view holds its own reference, so the bytes outlive Close of the handle. Each call adds an
  // entry, though views of one mapping share one address.
  views_.emplace_back(view, found->second.mapping);
  return view;
}

void PortableSync::Unmap(void* view) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(views_.begin(), views_.end(),
                            [view](const auto& entry) { return entry.first == view; });
  if (found == views_.end() || found->second->name.empty()) {
    Log([&] { return "Unmap"; });
  } else {
    Log([&] { return "Unmap " + found->second->name; });
  }
  // Removes one entry only, so a mapping mapped twice needs two calls. This may free the mapping,
  // hence its name is logged first.
  if (found != views_.end()) views_.erase(found);
}

void PortableSync::Close(ObjectHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "Close " + NameOf(handle); });
  // Closing does not release: a mutex owned by a thread stays owned while another holder keeps the
  // object alive.
  handles_.erase(handle);
}

ObjectHandle PortableSync::OpenExistingMutex(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string wanted = name != nullptr ? name : "";
  Log([&] { return "OpenMutex " + wanted; });
  std::shared_ptr<MutexObject> object = NamedMutex(wanted);
  if (object == nullptr) return 0;
  const ObjectHandle handle = nextHandle_++;
  handles_[handle].mutex = object;
  return handle;
}

ObjectHandle PortableSync::OpenMappingForReading(const char* name) {
  return OpenMapping(name, "OpenMappingForReading ");
}

ObjectHandle PortableSync::OpenMappingForWriting(const char* name) {
  return OpenMapping(name, "OpenMappingForWriting ");
}

// Both ways of opening give the same kind of handle; only the logged call differs. A missing name
// gives 0 and is not created.
ObjectHandle PortableSync::OpenMapping(const char* name, const char* call) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string wanted = name != nullptr ? name : "";
  Log([&] { return call + wanted; });
  std::shared_ptr<Mapping> mapping = NamedMapping(wanted);
  if (mapping == nullptr) return 0;
  const ObjectHandle handle = nextHandle_++;
  handles_[handle].mapping = mapping;
  return handle;
}

const void* PortableSync::MapReadOnlyView(ObjectHandle mapping) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "MapReadOnlyView " + NameOf(mapping); });
  auto found = handles_.find(mapping);
  if (found == handles_.end() || found->second.mapping == nullptr) return nullptr;
  void* view = found->second.mapping->bytes.data();
  views_.emplace_back(view, found->second.mapping);
  return view;
}

std::size_t PortableSync::MappedViewSize(const void* view) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(views_.begin(), views_.end(),
                            [view](const auto& entry) { return entry.first == view; });
  return found != views_.end() ? found->second->bytes.size() : 0;
}

// --- The other process ---

void PortableSync::PreCreateMutex(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenMutexFromOutside(name);
}

void PortableSync::HoldFromOutside(const std::string& name) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::shared_ptr<MutexObject> object = OpenMutexFromOutside(name);
  // Waiting lets go of mutex_, so the owner can get in to release. The owning thread itself must
  // not call this, as it would wait for its own release.
  changed_.wait(lock, [&] { return object->depth == 0; });
  object->heldOutside = true;
}

void PortableSync::ReleaseFromOutside(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::shared_ptr<MutexObject> object = NamedMutex(name)) object->heldOutside = false;
  changed_.notify_all();
}

void PortableSync::InjectAbandoned(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept by name, so it may be set before the mutex exists; setting it twice still gives one
  // Abandoned. A thread here that owns the mutex keeps it.
  abandonNext_.insert(name);
  if (std::shared_ptr<MutexObject> object = NamedMutex(name)) object->heldOutside = false;
  changed_.notify_all();
}

void PortableSync::FailWaits(const std::string& name, bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fail) {
    failingWaits_.insert(name);
  } else {
    failingWaits_.erase(name);
  }
  // Wakes threads already blocked, which then return Failed without taking ownership.
  changed_.notify_all();
}

void PortableSync::PreCreateMapping(const std::string& name, std::uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<Mapping> mapping = NamedMapping(name);
  if (mapping == nullptr) {
    mapping = std::make_shared<Mapping>();
    mapping->name = name;
    mapping->bytes.assign(size, 0);
    mappingNames_[name] = mapping;
  }
  // This reference keeps the name alive with no handle or view open. A mapping that already
  // existed is kept as it is, whatever size was passed.
  outsideMappings_.push_back(mapping);
}

void PortableSync::FailMappings(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failMappings_ = fail;
}

// --- Reading ---

MappingBlock PortableSync::MappingBytes(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<Mapping> mapping = NamedMapping(name);
  if (mapping == nullptr) return MappingBlock{};
  // The pointer is used after mutex_ is dropped, so the lock does not order these accesses with
  // those made through views.
  return MappingBlock{mapping->bytes.data(), mapping->bytes.size()};
}

std::size_t PortableSync::Waiting(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<MutexObject> object = NamedMutex(name);
  return object != nullptr ? object->waiting : 0;
}

bool PortableSync::OwnedHere(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<MutexObject> object = NamedMutex(name);
  return object != nullptr && object->depth != 0;
}

std::size_t PortableSync::OpenHandles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_.size();
}

std::size_t PortableSync::OpenViews() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return views_.size();
}

// --- Helpers; the caller holds mutex_ ---

std::string PortableSync::NameOf(ObjectHandle handle) const {
  auto found = handles_.find(handle);
  if (found != handles_.end()) {
    const Handle& entry = found->second;
    const std::string& name = entry.mutex ? entry.mutex->name : entry.mapping->name;
    if (!name.empty()) return name;
  }
  return "#" + std::to_string(handle);
}

std::shared_ptr<PortableSync::MutexObject> PortableSync::NamedMutex(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto found = mutexNames_.find(name);
  // Gives null once the last holder is gone, so a stale entry counts as no such name until the
  // next creation overwrites it.
  return found != mutexNames_.end() ? found->second.lock() : nullptr;
}

std::shared_ptr<PortableSync::MutexObject> PortableSync::OpenMutexFromOutside(
    const std::string& name) {
  std::shared_ptr<MutexObject> object = NamedMutex(name);
  if (object == nullptr) {
    object = std::make_shared<MutexObject>();
    object->name = name;
    mutexNames_[name] = object;
  }
  // Added once, so repeated holds keep a single reference; nothing takes it out again, so the name
  // lives as long as this PortableSync.
  if (std::find(outsideMutexes_.begin(), outsideMutexes_.end(), object) == outsideMutexes_.end()) {
    outsideMutexes_.push_back(object);
  }
  return object;
}

std::shared_ptr<PortableSync::Mapping> PortableSync::NamedMapping(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto found = mappingNames_.find(name);
  return found != mappingNames_.end() ? found->second.lock() : nullptr;
}

std::shared_ptr<PortableSync::MutexObject> PortableSync::MutexOf(ObjectHandle handle) const {
  auto found = handles_.find(handle);
  return found != handles_.end() ? found->second.mutex : nullptr;
}

}  // namespace plat
