// The monitor's side of the shared section for qmxprofile's tests: it
// creates the two names as the real monitor does, holds a block of five
// default profiles, and ends by closing them, after which the names are
// gone unless another program holds them open.
#pragma once

#include <cstring>

#include "platform/portable/PortableSync.h"
#include "profiles/ProfileData.h"
#include "profiles/ProfileStore.h"
#include "profiles/SharedSectionNames.h"

namespace cli_test {

class RunningMonitor {
 public:
  explicit RunningMonitor(plat::PortableSync& sync, std::int32_t currentProfile = 1)
      : sync_(sync) {
    lock_ = sync_.CreateNamedMutex(shared_section::kMutexName, lockExisted);
    mapping_ = sync_.CreateSharedMapping(shared_section::kSectionName, sizeof(ProfileData));
    view_ = sync_.MapWholeView(mapping_);
    ProfileData block;
    std::memset(&block, 0, sizeof block);
    ResetProfileData(block);
    for (int i = 0; i < kProfileCount; ++i) MakeDefaultProfile(block.Profiles[i], i);
    block.CurrentProfile = currentProfile;
    Write(block);
  }
  ~RunningMonitor() { End(); }
  RunningMonitor(const RunningMonitor&) = delete;
  RunningMonitor& operator=(const RunningMonitor&) = delete;

  void End() {
    if (view_ == nullptr) return;
    sync_.Unmap(view_);
    sync_.Close(mapping_);
    sync_.Close(lock_);
    view_ = nullptr;
  }
  void Write(const ProfileData& block) { std::memcpy(view_, &block, sizeof block); }
  void Read(ProfileData& block) const { std::memcpy(&block, view_, sizeof block); }
  void SetCurrentProfile(std::int32_t profile) { std::memcpy(view_, &profile, sizeof profile); }

  bool lockExisted = false;

 private:
  plat::PortableSync& sync_;
  plat::ObjectHandle lock_ = 0, mapping_ = 0;
  void* view_ = nullptr;
};

}  // namespace cli_test
