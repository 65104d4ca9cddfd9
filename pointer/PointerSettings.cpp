/*
 * Moves pointer settings in three directions: from the profile record to the running system, from
 * the record to the registry, and from the registry back to the record. Numbers cross the registry
 * as decimal text through ReadNumber and WriteNumber. Storing and reading open the "Mouse" key
 * first and the "Desktop" key second, with one RegistryKey for both. Applying opens nothing: it
 * works through the key its caller passes and takes the acceleration values from there, so a newly
 * chosen acceleration row reaches the system only once it has been stored.
 */
#include "pointer/PointerSettings.h"

#include <algorithm>

#include "pointer/AccelerationTable.h"
#include "pointer/DecimalText.h"

namespace {

constexpr plat::WParam kSpiSetWheelScrollLines = 0x69;
constexpr plat::WParam kSpiSetMouseTrails = 0x5D;
// The same 32 bits as the -1 that StoreDesktopKey writes for page scrolling.
constexpr std::uint32_t kOnePagePerNotch = 0xFFFFFFFF;
constexpr std::int32_t kDefaultTrailLength = 4;

constexpr std::uint32_t kApplyBufferSize = 260;
constexpr std::uint32_t kReadBufferSize = 80;

// A value that is missing or cannot be read leaves the buffer empty: 0.
template <std::uint32_t BufferSize>
std::int32_t ReadNumber(RegistryKey& key, const char* name) {
  // The zero fill matters: ReadString leaves the buffer untouched when no key is open, and
  // ParseDecimal would then read indeterminate bytes.
  char buffer[BufferSize] = {};
  key.ReadString(name, buffer, BufferSize);
  return ParseDecimal(buffer);
}

void WriteNumber(RegistryKey& key, const char* name, std::int32_t value) {
  // The temporary DecimalText lives until the end of the full expression, so the pointer into it
  // stays valid during the call.
  key.WriteString(name, FormatDecimal(value).text);
}

// Acceleration off clears whatever acceleration the registry holds, so the
// system is given {0, 0, 0} and the profile row 0.
void ApplyAcceleration(ProfileRecord& r, RegistryKey& key, plat::PointerSystem& system) {
  std::int32_t speed = ReadNumber<kApplyBufferSize>(key, "MouseSpeed");
  std::int32_t threshold2 = ReadNumber<kApplyBufferSize>(key, "MouseThreshold2");
  std::int32_t threshold1 = ReadNumber<kApplyBufferSize>(key, "MouseThreshold1");
  // When all three values are already 0 the block is skipped, so neither the registry nor the
  // record is written.
  if (r.AccelerationFlag != 1 && (speed != 0 || threshold2 != 0 || threshold1 != 0)) {
    r.Acceleration = 0;
    speed = threshold2 = threshold1 = 0;
    key.WriteString("MouseSpeed", "0");
    key.WriteString("MouseThreshold2", "0");
    key.WriteString("MouseThreshold1", "0");
  }
  // The system expects the speed last, unlike the field order of AccelerationRow: row 12, {2, 4,
  // 12}, is passed as {4, 12, 2}.
  const std::int32_t mouse[3] = {threshold1, threshold2, speed};
  system.SetMouse(mouse);
}

void ApplyWheel(const ProfileRecord& r, plat::PointerSystem& system) {
  const std::uint32_t lines =
      r.ScrollWheelFlag != 0 ? kOnePagePerNotch : static_cast<std::uint32_t>(r.ScrollWheelSpeed);
  system.SetWheelScrollLines(lines);
  system.BroadcastSettingChange(kSpiSetWheelScrollLines, "WheelScrollLines");
}

void ApplyTrails(const ProfileRecord& r, plat::PointerSystem& system) {
  std::int32_t length = 0;
  // Trails that are on without a length get 4, because a length of 0 would switch them off.
  if (r.bMouseTrails == 1) length = r.MouseTrails == 0 ? kDefaultTrailLength : r.MouseTrails;
  system.SetMouseTrails(static_cast<std::uint32_t>(length));
  system.PostSettingChange(kSpiSetMouseTrails);
}

std::int32_t StoredTrailLength(const ProfileRecord& r) {
  if (r.bMouseTrails != 1) return 0;
  return r.MouseTrails <= 0 ? kDefaultTrailLength : r.MouseTrails;
}

// The result indexes AccelerationTable, so it is kept within 0 to 19: with acceleration on, -3
// gives 0 and 25 gives 19.
int StoredAccelerationRow(const ProfileRecord& r) {
  if (r.AccelerationFlag == 0 || r.Acceleration < 0) return 0;
  return std::min(r.Acceleration, kAccelerationRows - 1);
}

void StoreMouseKey(const ProfileRecord& r, RegistryKey& key) {
  WriteNumber(key, "DoubleClickSpeed", r.DbleClickSpeed);
  WriteNumber(key, "MouseSensitivity", r.MouseSpeed);
  WriteNumber(key, "MouseTrails", StoredTrailLength(r));
  const AccelerationRow& row = AccelerationTable[StoredAccelerationRow(r)];
  WriteNumber(key, "MouseSpeed", row.MouseSpeed);
  WriteNumber(key, "MouseThreshold1", row.MouseThreshold1);
  WriteNumber(key, "MouseThreshold2", row.MouseThreshold2);
}

void StoreDesktopKey(const ProfileRecord& r, RegistryKey& key) {
  // ReadDesktopKey turns -1 back into the flag, so the page setting survives a store and a read.
  WriteNumber(key, "WheelScrollLines", r.ScrollWheelFlag == 1 ? -1 : r.ScrollWheelSpeed);
}

// Only lengths 2 to 7 read as trails on; anything else, 0 and 1 included,
// is trails off with the default length.
void ReadTrails(ProfileRecord& r, std::int32_t length) {
  const bool on = length >= 2 && length <= 7;
  r.MouseTrails = on ? length : kDefaultTrailLength;
  r.bMouseTrails = on ? 1 : 0;
}

void ReadMouseKey(ProfileRecord& r, RegistryKey& key) {
  r.DbleClickSpeed = ReadNumber<kReadBufferSize>(key, "DoubleClickSpeed");
  r.MouseSpeed = ReadNumber<kReadBufferSize>(key, "MouseSensitivity");
  ReadTrails(r, ReadNumber<kReadBufferSize>(key, "MouseTrails"));
  const std::int32_t speed = ReadNumber<kReadBufferSize>(key, "MouseSpeed");
  const std::int32_t threshold1 = ReadNumber<kReadBufferSize>(key, "MouseThreshold1");
  const std::int32_t threshold2 = ReadNumber<kReadBufferSize>(key, "MouseThreshold2");
  // The row already in the record is the fallback, so registry values that fit no row keep it.
  // Speed 2 with thresholds 4 and 9 fits rows 11 to 15 and gives 15, the last.
  r.Acceleration = FindAccelerationRow(speed, threshold1, threshold2, r.Acceleration);
  // Derived from the row, not stored separately: row 3 (1, 11, 0) reads as off, row 4 (1, 10, 0)
  // as on.
  r.AccelerationFlag = r.Acceleration >= 4 ? 1 : 0;
}

void ReadDesktopKey(ProfileRecord& r, RegistryKey& key) {
  const std::int32_t lines = ReadNumber<kReadBufferSize>(key, "WheelScrollLines");
  r.ScrollWheelFlag = lines == -1 ? 1 : 0;
  r.ScrollWheelSpeed = lines == -1 ? 0 : lines;
}

}  // namespace

void ApplyPointerSettings(ProfileRecord& r, RegistryKey& mouseSettingsKey,
                          plat::PointerSystem& system) {
  system.SetDoubleClickTime(static_cast<std::uint32_t>(r.DbleClickSpeed));
  system.SwapMouseButton(r.Orientation != 0);
  // The key must be open by now: without one the three values read as 0 and the system is given
  // {0, 0, 0}.
  ApplyAcceleration(r, mouseSettingsKey, system);
  system.SetMouseSpeed(r.MouseSpeed);
  ApplyWheel(r, system);
  ApplyTrails(r, system);
}

int StorePointerSettings(const ProfileRecord& r, plat::Registry& registry) {
  RegistryKey key(registry);
  if (!key.Open(kMouseSettingsPath, kKeyAllAccess)) return -1;
  StoreMouseKey(r, key);
  key.Close();
  // On failure here the "Mouse" values have already been written and stay.
  if (!key.Open(kDesktopSettingsPath, kKeyAllAccess)) return -1;
  StoreDesktopKey(r, key);
  key.Close();
  return 1;
}

int ReadPointerSettings(ProfileRecord& r, plat::Registry& registry) {
  RegistryKey key(registry);
  if (!key.Open(kMouseSettingsPath, kKeyAllAccess)) return 0;
  ReadMouseKey(r, key);
  key.Close();
  if (!key.Open(kDesktopSettingsPath, kKeyAllAccess)) return -1;
  ReadDesktopKey(r, key);
  key.Close();
  return 1;
}
