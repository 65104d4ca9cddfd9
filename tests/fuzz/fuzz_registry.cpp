// Any values as the user's pointer settings in the registry ("Control
// Panel\Mouse" and "Control Panel\Desktop"), which the user, the system's
// control panel and any other program may write: the monitor reads them into
// a profile at start-up and reads the acceleration values again each time it
// applies a profile.
//
// The input, for each of the seven values in kValues in turn:
//   byte 0      how it is stored (modulo 4): 0 absent, 1 a string with its
//               terminator, 2 a string without one, 3 a DWORD value of those
//               bytes
//   byte 1      its length (bytes; at most 255)
//   then        that many bytes, zero-padded when the input ends first
//
// Besides "no sanitizer report": what is read stays in the ranges the readers
// promise (trails on only for lengths 2 to 7, the acceleration flag set for
// rows 4 and up), applying the settings reads the registry without failing,
// and after two rounds of storing what was read and reading it again, a third
// round reads the same settings back.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/portable/MemoryRegistry.h"
#include "platform/portable/RecordingPointerSystem.h"
#include "pointer/AccelerationTable.h"
#include "pointer/PointerSettings.h"
#include "pointer/RegistryKey.h"
#include "profiles/ProfileData.h"
#include "tests/fuzz/FuzzRegistryValue.h"

namespace {

struct StoredValue {
  const char* key;
  const char* name;
};

constexpr StoredValue kValues[] = {
    {"Control Panel\\Mouse", "DoubleClickSpeed"},   {"Control Panel\\Mouse", "MouseSensitivity"},
    {"Control Panel\\Mouse", "MouseTrails"},        {"Control Panel\\Mouse", "MouseSpeed"},
    {"Control Panel\\Mouse", "MouseThreshold1"},    {"Control Panel\\Mouse", "MouseThreshold2"},
    {"Control Panel\\Desktop", "WheelScrollLines"},
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_registry: %s\n", what);
  std::abort();
}

void StoreInput(plat::MemoryRegistry& registry, const std::uint8_t* data, std::size_t size) {
  constexpr auto kUser = plat::RegistryRoot::CurrentUser;
  registry.AddKey(kUser, "Control Panel\\Mouse");
  registry.AddKey(kUser, "Control Panel\\Desktop");
  std::size_t at = 0;
  for (const StoredValue& value : kValues) {
    fuzz::StoreRegistryValue(registry, kUser, value.key, value.name, data, size, at);
  }
}

// The profile fields the pointer settings fill.
struct PointerFields {
  std::int32_t doubleClick, speed, trails, trailsOn, acceleration, accelerationOn, wheelPage,
      wheelLines;

  bool operator==(const PointerFields& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

PointerFields Read(plat::MemoryRegistry& registry) {
  ProfileRecord record{};
  if (ReadPointerSettings(record, registry) != 1) Fail("the settings could not be read");
  const PointerFields fields{record.DbleClickSpeed,  record.MouseSpeed,
                             record.MouseTrails,     record.bMouseTrails,
                             record.Acceleration,    record.AccelerationFlag,
                             record.ScrollWheelFlag, record.ScrollWheelSpeed};
  const bool trailsValid = fields.trailsOn == 1   ? fields.trails >= 2 && fields.trails <= 7
                           : fields.trailsOn == 0 ? fields.trails == 4
                                                  : false;
  if (!trailsValid) Fail("trails read out of range");
  if (fields.acceleration < 0 || fields.acceleration >= kAccelerationRows ||
      fields.accelerationOn != (fields.acceleration >= 4 ? 1 : 0)) {
    Fail("acceleration read out of range");
  }
  if (fields.wheelPage != 0 && (fields.wheelPage != 1 || fields.wheelLines != 0)) {
    Fail("wheel read out of range");
  }
  return fields;
}

ProfileRecord AsRecord(const PointerFields& fields) {
  ProfileRecord record{};
  record.DbleClickSpeed = fields.doubleClick;
  record.MouseSpeed = fields.speed;
  record.MouseTrails = fields.trails;
  record.bMouseTrails = fields.trailsOn;
  record.Acceleration = fields.acceleration;
  record.AccelerationFlag = fields.accelerationOn;
  record.ScrollWheelFlag = fields.wheelPage;
  record.ScrollWheelSpeed = fields.wheelLines;
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::MemoryRegistry registry;
  StoreInput(registry, data, size);
  const PointerFields first = Read(registry);

  {
    // Applying a profile with acceleration on reads the three values again.
    ProfileRecord record = AsRecord(first);
    record.AccelerationFlag = 1;
    RegistryKey key(registry);
    if (key.Open(kMouseSettingsPath, kKeyAllAccess) != 1) Fail("the mouse key did not open");
    plat::RecordingPointerSystem system;
    ApplyPointerSettings(record, key, system);
  }

  PointerFields fields = first;
  for (int round = 0; round < 2; ++round) {
    if (StorePointerSettings(AsRecord(fields), registry) != 1) Fail("the settings were not stored");
    fields = Read(registry);
  }
  if (StorePointerSettings(AsRecord(fields), registry) != 1) Fail("the settings were not stored");
  if (!(Read(registry) == fields)) Fail("the settings stored do not read back");
  return 0;
}
