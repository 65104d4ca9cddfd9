// The settings the monitor works with: the whole settings block (all five
// profiles), the OSD switches of config.ini, the block's copy in the section
// shared with the customizer, and the pointer settings of the current
// profile. The one writer of profile fields.
//
// Threads: the window thread calls everything but Snapshot and
// ProfileNoticeState, which SettingsThread calls. The window thread writes
// under the lock and reads without it; SettingsThread reads under it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/PointerSystem.h"
#include "platform/ProfileFiles.h"
#include "platform/Registry.h"
#include "platform/SyncSystem.h"
#include "pointer/RegistryKey.h"
#include "profiles/Config.h"
#include "profiles/ProfileData.h"
#include "shell/DeviceEventDecoding.h"
#include "shell/OwnedHandles.h"
#include "shell/SharedBlock.h"

class WorkingSet {
 public:
  WorkingSet(plat::SyncSystem& sync, plat::ProfileFiles& ini, plat::Registry& registry,
             plat::PointerSystem& pointer);
  ~WorkingSet();
  WorkingSet(const WorkingSet&) = delete;
  WorkingSet& operator=(const WorkingSet&) = delete;

  const ProfileData& Block() const { return *block_; }
  const ProfileRecord* Current() const { return CurrentProfileRecord(*block_); }
  const OsdSettings& Osd() const { return osd_; }

  void OpenMouseSettingsKey();
  // The block reset, then every profile and the OSD switches read.
  void Load(const std::string& appFolder);
  void ReloadOsdSettings(const std::string& appFolder);

  // The named lock first: false when it existed already (another monitor
  // runs in this session), and the section is then not made.
  bool OpenSection();
  void WriteToSection();
  // The customizer's copy taken over; false when it could not be read.
  bool ReplaceFromSection();
  void CloseSection();

  void SetCurrent(int index);
  void MarkAllPending();
  // A setting the mouse changed on its own (kSetCpi, kSetReportRate,
  // kSetSensitivity) written to the current profile, or a button press
  // (kButtonFunction, `value` the button) that counts as a change. True
  // when something changed.
  bool ApplyMouseChange(DeviceAction change, std::uint32_t value);
  // The current profile's pointer settings given to the system; only the
  // acceleration the system gives back is written.
  void ApplyPointerSettings();
  void StorePointerSettings(int index);

  // SettingsThread: the whole block copied under the lock.
  void Snapshot(ProfileData& into);
  // SettingsThread: the current profile and whether its OSD notice is on.
  struct ProfileNotice {
    std::int32_t current;
    bool shown;
  };
  ProfileNotice ProfileNoticeState();

 private:
  plat::SyncSystem& sync_;
  plat::ProfileFiles& ini_;
  plat::Registry& registry_;
  plat::PointerSystem& pointer_;
  // 42 KB, on the heap.
  std::unique_ptr<ProfileData> block_;
  std::mutex lock_;
  OsdSettings osd_{};
  SyncHandle sectionLock_;
  SharedBlock section_;
  RegistryKey mouseSettingsKey_;
};
