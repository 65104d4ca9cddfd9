// The settings block shared with the customizer: a named section holding one
// ProfileData, copied in or out whole under a named mutex.
//
// Threads: the window thread only, through WorkingSet.
#pragma once

#include "platform/SyncSystem.h"
#include "profiles/ProfileData.h"

class SharedBlock {
 public:
  explicit SharedBlock(plat::SyncSystem& sync) : sync_(sync) {}
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // The lock is created by the window's start-up before the section.
  void SetLock(plat::ObjectHandle lock) { lock_ = lock; }

  // True when the section is there with room for a whole block.
  bool CreateSharedBlock();
  bool WriteSharedBlock(const ProfileData& source);
  bool ReadSharedBlock(ProfileData& target);
  // Unmaps and closes the section if it was created.
  void CloseSharedBlock();

 private:
  // Copies the whole block under the lock: from `source` into the section,
  // or, when source is null, from the section into `target`.
  bool Copy(const ProfileData* source, ProfileData* target);

  plat::SyncSystem& sync_;
  plat::ObjectHandle lock_ = 0;
  plat::ObjectHandle mapping_ = 0;
  void* view_ = nullptr;
};
