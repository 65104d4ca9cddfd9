// The Windows pointer settings a profile carries, moved between the profile,
// the user's registry and the running system.
#pragma once

#include "platform/PointerSystem.h"
#include "platform/Registry.h"
#include "pointer/RegistryKey.h"
#include "profiles/ProfileData.h"

// The key that ApplyPointerSettings reads and writes through, opened by the
// monitor window at start-up.
constexpr const char* kMouseSettingsPath = "HKEY_CURRENT_USER\\Control Panel\\Mouse";
constexpr const char* kDesktopSettingsPath = "HKEY_CURRENT_USER\\Control Panel\\Desktop";

// Applies the record to the running system: double-click time, button swap,
// acceleration, pointer speed, wheel lines and trails, in that order. With
// acceleration off the three acceleration values are reset to 0 in the
// registry too, and r.Acceleration with them.
void ApplyPointerSettings(ProfileRecord& r, RegistryKey& mouseSettingsKey,
                          plat::PointerSystem& system);

// Writes the record's settings to the user's "Mouse" and "Desktop" keys.
// 1 when both keys were written; -1 when one cannot be opened or created.
int StorePointerSettings(const ProfileRecord& r, plat::Registry& registry);

// Fills the record's pointer fields from the user's registry. 1 on success;
// 0 when the "Mouse" key cannot be opened (nothing changed); -1 when the
// "Desktop" key cannot (the mouse values are then already read).
int ReadPointerSettings(ProfileRecord& r, plat::Registry& registry);
