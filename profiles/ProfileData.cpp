/*
 * Resets the shared profile block, flags its entries as pending and finds records in it. The
 * button lookup builds on the profile lookup, so an index out of range at either level gives null,
 * which callers must check.
 */
#include "profiles/ProfileData.h"

#include <cstring>

void ResetProfileData(ProfileData& block) {
  // No profile is selected: both lookups return null until a valid index is set.
  block.CurrentProfile = -1;
  std::memset(block.Profiles, 0, sizeof block.Profiles);
  block.MouseType = 0;
  std::memset(block.PendingUpload, 0, sizeof block.PendingUpload);
  std::memset(block.PendingOther, 0, sizeof block.PendingOther);
}

void MarkAllPending(ProfileData& block) {
  for (std::int32_t& flag : block.PendingUpload) flag = 1;
  for (std::int32_t& flag : block.PendingOther) flag = 1;
}

const ProfileRecord* CurrentProfileRecord(const ProfileData& block) {
  const std::int32_t index = block.CurrentProfile;
  if (index < 0 || index >= kProfileCount) return nullptr;
  return &block.Profiles[index];
}

ProfileRecord* CurrentProfileRecord(ProfileData& block) {
  // The cast to const selects the other overload; without it the function would call itself.
  // Removing const again is valid because the caller passed a modifiable block.
  return const_cast<ProfileRecord*>(CurrentProfileRecord(static_cast<const ProfileData&>(block)));
}

const MacroKeyInfo* CurrentButtonRecord(const ProfileData& block, int button) {
  const ProfileRecord* profile = CurrentProfileRecord(block);
  if (profile == nullptr || button < 0 || button >= kButtonsPerProfile) return nullptr;
  return &profile->MacroKeyInfo[button];
}

MacroKeyInfo* CurrentButtonRecord(ProfileData& block, int button) {
  return const_cast<MacroKeyInfo*>(
      CurrentButtonRecord(static_cast<const ProfileData&>(block), button));
}
