#include "shell/SharedBlock.h"

#include <cstring>

#include "shell/Messages.h"

// A section of that name that another program created first keeps the size
// it was given; one too small for a whole block is no section for us.
bool SharedBlock::CreateSharedBlock() {
  mapping_ = sync_.CreateSharedMapping(names::kSharedSection, sizeof(ProfileData));
  if (mapping_ == 0) return false;
  view_ = sync_.MapWholeView(mapping_);
  if (view_ != nullptr && sync_.MappedViewSize(view_) < sizeof(ProfileData)) {
    CloseSharedBlock();
    return false;
  }
  return true;
}

bool SharedBlock::WriteSharedBlock(const ProfileData& source) { return Copy(&source, nullptr); }

bool SharedBlock::ReadSharedBlock(ProfileData& target) { return Copy(nullptr, &target); }

// A wait that reports the mutex abandoned (the customizer ended while holding
// it) still gives us ownership. A write then replaces a block that may be half
// written with a whole one; a read is skipped, because what the section holds
// may be half written. Either way the lock is released again.
bool SharedBlock::Copy(const ProfileData* source, ProfileData* target) {
  if (mapping_ == 0 || view_ == nullptr || lock_ == 0) return false;
  const plat::WaitResult wait = sync_.WaitForever(lock_);
  if (wait == plat::WaitResult::Failed) return false;
  bool copied = false;
  if (source != nullptr) {
    std::memcpy(view_, source, sizeof(ProfileData));
    copied = true;
  } else if (wait == plat::WaitResult::Signalled) {
    std::memcpy(target, view_, sizeof(ProfileData));
    copied = true;
  }
  sync_.ReleaseMutex(lock_);
  return copied;
}

void SharedBlock::CloseSharedBlock() {
  if (mapping_ == 0) return;
  if (view_ != nullptr) sync_.Unmap(view_);
  sync_.Close(mapping_);
  view_ = nullptr;
  mapping_ = 0;
}
