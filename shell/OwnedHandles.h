// Small owners of what start-up opens and shutdown must close once: each
// closes at its Reset, in the order the shutdown calls them, or else when
// it is destroyed.
//
// Threads: each is used by the thread of its owner only.
#pragma once

#include "platform/Libraries.h"
#include "platform/ProcessServices.h"
#include "platform/SyncSystem.h"

// A COM apartment of the calling thread (CoInitialize / CoUninitialize).
class ComApartment {
 public:
  explicit ComApartment(plat::ProcessServices& process) : process_(process) {}
  ~ComApartment() { Reset(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  void Enter() {
    process_.CoInitialize();
    entered_ = true;
  }
  void Reset() {
    if (!entered_) return;
    process_.CoUninitialize();
    entered_ = false;
  }

 private:
  plat::ProcessServices& process_;
  bool entered_ = false;
};

// A mutex or section handle, closed through the sync interface.
class SyncHandle {
 public:
  explicit SyncHandle(plat::SyncSystem& sync) : sync_(sync) {}
  ~SyncHandle() { Reset(); }
  SyncHandle(const SyncHandle&) = delete;
  SyncHandle& operator=(const SyncHandle&) = delete;

  void Assign(plat::ObjectHandle handle) {
    Reset();
    handle_ = handle;
  }
  plat::ObjectHandle Get() const { return handle_; }
  void Reset() {
    if (handle_ == 0) return;
    sync_.Close(handle_);
    handle_ = 0;
  }

 private:
  plat::SyncSystem& sync_;
  plat::ObjectHandle handle_ = 0;
};

// A loaded module, freed through the libraries interface.
class LoadedModule {
 public:
  explicit LoadedModule(plat::Libraries& libraries) : libraries_(libraries) {}
  ~LoadedModule() { Reset(); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  void Load(const char* path) {
    Reset();
    module_ = libraries_.Load(path);
  }
  plat::ModuleHandle Get() const { return module_; }
  void Reset() {
    if (module_ == 0) return;
    libraries_.Free(module_);
    module_ = 0;
  }

 private:
  plat::Libraries& libraries_;
  plat::ModuleHandle module_ = 0;
};
