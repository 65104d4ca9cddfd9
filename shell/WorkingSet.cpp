/*
 * Moves the settings block between the profile files, the registry, the shared section and the
 * system's pointer settings. Load fills the block first; OpenSection then publishes that content,
 * and WriteToSection and ReplaceFromSection exchange later states with the section.
 * OpenMouseSettingsKey comes before ApplyPointerSettings, which hands that key on. Slow work such
 * as reading files or applying settings is done on a copy, so that lock_ is held just for the
 * final write.
 */
#include "shell/WorkingSet.h"

#include <cstring>

#include "pointer/PointerSettings.h"
#include "profiles/ProfileStore.h"
#include "shell/Messages.h"

namespace {

bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

// The report interval in milliseconds as the mouse reports it, to the
// profile's rate code. The other accepted intervals (3, 5, 6, 7) have no code:
// the field keeps its value and the event still counts as a change.
void StoreReportInterval(ProfileRecord& profile, std::uint32_t intervalMs) {
  switch (intervalMs) {
    case 8:
      profile.PollingRate = 0;
      break;
    case 4:
      profile.PollingRate = 1;
      break;
    case 2:
      profile.PollingRate = 2;
      break;
    case 1:
      profile.PollingRate = 3;
      break;
    default:
      break;
  }
}

}  // namespace

WorkingSet::WorkingSet(plat::SyncSystem& sync, plat::ProfileFiles& ini, plat::Registry& registry,
                       plat::PointerSystem& pointer)
    : sync_(sync),
      ini_(ini),
      registry_(registry),
      pointer_(pointer),
      block_(std::make_unique<ProfileData>()),
      sectionLock_(sync),
      section_(sync),
      mouseSettingsKey_(registry) {}

WorkingSet::~WorkingSet() { mouseSettingsKey_.Close(); }

// The key stays open between applies; the destructor closes it.
void WorkingSet::OpenMouseSettingsKey() {
  mouseSettingsKey_.Open(kMouseSettingsPath, kKeyAllAccess);
}

void WorkingSet::Load(const std::string& appFolder) {
  ResetProfileData(*block_);
  LoadProfiles(*block_, ini_, appFolder,
               [this](ProfileRecord& current) { ReadPointerSettings(current, registry_); });
  LoadOsdSettings(ini_, appFolder, osd_);
}

// The copy starts from the present switches, so a field that the load leaves alone keeps its
// value. The file is read before the lock is taken, which keeps SettingsThread from waiting on the
// disk.
void WorkingSet::ReloadOsdSettings(const std::string& appFolder) {
  OsdSettings reloaded = osd_;
  LoadOsdSettings(ini_, appFolder, reloaded);
  std::lock_guard<std::mutex> lock(lock_);
  osd_ = reloaded;
}

bool WorkingSet::OpenSection() {
  bool lockExisted = false;
  sectionLock_.Assign(sync_.CreateNamedMutex(names::kSharedMutex, lockExisted));
  // The handle to the existing mutex is kept in sectionLock_ even on this path, until CloseSection
  // resets it or the object goes.
  if (lockExisted) return false;
  // The section gets its lock before the first write to the block. A block that could not be
  // created does not change the result: true says only that the mutex is new.
  section_.SetLock(sectionLock_.Get());
  if (section_.CreateSharedBlock()) section_.WriteSharedBlock(*block_);
  return true;
}

void WorkingSet::WriteToSection() { section_.WriteSharedBlock(*block_); }

bool WorkingSet::ReplaceFromSection() {
  // Copied out of the section first, so that SettingsThread's snapshot never
  // waits for the customizer's lock.
  auto incoming = std::make_unique<ProfileData>(*block_);
  // A failed read may have touched only the private copy, so the working block stays as it was.
  if (!section_.ReadSharedBlock(*incoming)) return false;
  std::lock_guard<std::mutex> lock(lock_);
  std::memcpy(block_.get(), incoming.get(), sizeof(ProfileData));
  return true;
}

void WorkingSet::CloseSection() {
  section_.CloseSharedBlock();
  sectionLock_.Reset();
}

void WorkingSet::SetCurrent(int index) {
  std::lock_guard<std::mutex> lock(lock_);
  block_->CurrentProfile = index;
}

// Inside the class the plain name finds this member, so the leading :: is needed to reach the free
// function that does the marking.
void WorkingSet::MarkAllPending() {
  std::lock_guard<std::mutex> lock(lock_);
  ::MarkAllPending(*block_);
}

// Values outside the accepted range leave the profile untouched and return false. True means that
// the event counts as a change, even where no field is written: a button from 1 to 15, or a report
// interval without a code.
bool WorkingSet::ApplyMouseChange(DeviceAction change, std::uint32_t value) {
  ProfileRecord* profile = CurrentProfileRecord(*block_);
  if (profile == nullptr) return false;
  std::lock_guard<std::mutex> lock(lock_);
  switch (change) {
    case DeviceAction::kButtonFunction:
      return InRange(value, 1, 15);
    case DeviceAction::kSetCpi:
      if (!InRange(value, 1, 8)) return false;
      // The mouse counts its steps from 1 and the profile from 0: value 8 is stored as 7.
      profile->CpiStep = static_cast<std::int32_t>(value) - 1;
      return true;
    // X is in the low byte and Y in the next, each checked by itself. 0x0A05 stores X 5 and Y 10;
    // 0x1E05 stores X 5, leaves Y alone because 30 is over 20, and still returns true.
    case DeviceAction::kSetSensitivity: {
      bool changed = false;
      const std::uint32_t x = value & 0xFFu;
      const std::uint32_t y = (value >> 8) & 0xFFu;
      if (InRange(x, 1, 20)) {
        profile->Sensitivity_X = static_cast<std::int32_t>(x);
        changed = true;
      }
      if (InRange(y, 1, 20)) {
        profile->Sensitivity_Y = static_cast<std::int32_t>(y);
        changed = true;
      }
      return changed;
    }
    case DeviceAction::kSetReportRate:
      if (!InRange(value, 1, 8)) return false;
      StoreReportInterval(*profile, value);
      return true;
    default:
      return false;
  }
}

void WorkingSet::ApplyPointerSettings() {
  ProfileRecord* current = CurrentProfileRecord(*block_);
  if (current == nullptr) return;
  // The apply talks to the system and may take a while; it works on a copy
  // and only the one field it may change is written back under the lock.
  auto record = std::make_unique<ProfileRecord>(*current);
  ::ApplyPointerSettings(*record, mouseSettingsKey_, pointer_);
  std::lock_guard<std::mutex> lock(lock_);
  // The pointer taken before the apply is still good here: block_ is overwritten in place, never
  // reallocated.
  current->Acceleration = record->Acceleration;
}

// The index is used as it comes, so it must be a valid position in Profiles.
void WorkingSet::StorePointerSettings(int index) {
  ::StorePointerSettings(block_->Profiles[index], registry_);
}

void WorkingSet::Snapshot(ProfileData& into) {
  std::lock_guard<std::mutex> lock(lock_);
  std::memcpy(&into, block_.get(), sizeof(ProfileData));
}

// Both values are read under one lock, so they belong to the same moment. Only the value 1 turns
// the notice on.
WorkingSet::ProfileNotice WorkingSet::ProfileNoticeState() {
  std::lock_guard<std::mutex> lock(lock_);
  return {block_->CurrentProfile, osd_.ShowProfileOsd == 1};
}
