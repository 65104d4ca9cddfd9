/*
 * Runs the apply, store and read paths of the pointer settings against an in-memory registry and a
 * recording pointer system. Apply pushes a profile record to the system and takes the acceleration
 * values from a mouse key that the caller has opened; store and read open the mouse key and then
 * the desktop key themselves. The fixture's registry and system write to one shared log, so a test
 * can check the order across both. Apply tests that need stored values fill the registry first,
 * then open the key, which empties the log, and then call Apply.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/portable/CallLog.h"
#include "platform/portable/MemoryRegistry.h"
#include "platform/portable/RecordingPointerSystem.h"
#include "pointer/PointerSettings.h"

namespace {

using plat::MemoryRegistry;
using plat::RegistryRoot;
using Lines = std::vector<std::string>;

// Must name the same key as kMouseSettingsPath, or the values set here would not reach Apply.
constexpr const char* kMouse = "Control Panel\\Mouse";
constexpr const char* kDesktop = "Control Panel\\Desktop";

// The pointer fields of a default profile.
ProfileRecord DefaultPointerRecord() {
  ProfileRecord r{};
  r.DbleClickSpeed = 500;
  r.ScrollWheelSpeed = 3;
  r.ScrollWheelFlag = 0;
  // Stored as the registry value MouseSensitivity; the registry's own MouseSpeed belongs to the
  // acceleration values instead.
  r.MouseSpeed = 10;
  // A row index into the acceleration table. It can be nonzero while the flag below keeps
  // acceleration off.
  r.Acceleration = 10;
  r.AccelerationFlag = 0;
  r.MouseTrails = 4;
  r.bMouseTrails = 0;
  r.Orientation = 0;
  return r;
}

class PointerSettingsTest : public ::testing::Test {
 protected:
  void SetMouseValue(const char* name, const std::string& text) {
    registry.SetString(RegistryRoot::CurrentUser, kMouse, name, text);
  }
  void SetAcceleration(const std::string& speed, const std::string& threshold1,
                       const std::string& threshold2) {
    SetMouseValue("MouseSpeed", speed);
    SetMouseValue("MouseThreshold1", threshold1);
    SetMouseValue("MouseThreshold2", threshold2);
  }
  // The placeholder tells an absent value from one that holds empty text.
  std::string MouseValue(const char* name) const {
    return registry.GetString(RegistryRoot::CurrentUser, kMouse, name).value_or("(missing)");
  }
  std::string DesktopValue(const char* name) const {
    return registry.GetString(RegistryRoot::CurrentUser, kDesktop, name).value_or("(missing)");
  }
  // Opens the monitor window's key the way start-up does, then forgets the log.
  void OpenMouseSettingsKey() {
    // A failed ASSERT leaves only this helper, so the failure is reported but the test body goes
    // on.
    ASSERT_EQ(mouseSettingsKey.Open(kMouseSettingsPath, kKeyAllAccess), 1);
    // Drops what the set-up logged, so that exact comparisons start with the first call that Apply
    // makes.
    log.Clear();
  }
  void Apply() { ApplyPointerSettings(r, mouseSettingsKey, system); }
  // Matches the name plus a space, so that SetMouse does not pick up SetMouseSpeed or
  // SetMouseTrails. The loop runs to the end in order to keep the latest call.
  std::string LastCallOf(const std::string& operation) const {
    std::string found = "(not called)";
    for (const std::string& call : system.Calls()) {
      if (call.compare(0, operation.size() + 1, operation + " ") == 0) found = call;
    }
    return found;
  }

  // Declared first because the registry and the system are given its address, and the key further
  // down is built on the registry. Members are destroyed in reverse order, so each user goes
  // before the object it uses.
  plat::CallLog log;
  MemoryRegistry registry{&log};
  plat::RecordingPointerSystem system{&log};
  RegistryKey mouseSettingsKey{registry};
  ProfileRecord r = DefaultPointerRecord();
};

// ---- Apply ----

TEST_F(PointerSettingsTest, ApplySetsEverythingInItsOrder) {
  SetAcceleration("1", "6", "10");
  OpenMouseSettingsKey();
  r.AccelerationFlag = 1;
  r.Acceleration = 15;

  Apply();

  // The registry is read as speed, threshold 2, threshold 1, while SetMouse takes threshold 1,
  // threshold 2, speed: the stored 1, 6, 10 arrive as 6 10 1. SetMouseTrails gets 0 although the
  // length is 4, because the trails flag is 0.
  EXPECT_EQ(log.Lines(),
            (Lines{"SetDoubleClickTime 500", "SwapMouseButton 0", "RegQueryValue MouseSpeed",
                   "RegQueryValue MouseThreshold2", "RegQueryValue MouseThreshold1",
                   "SetMouse 6 10 1", "SetMouseSpeed 10", "SetWheelScrollLines 3",
                   "BroadcastSettingChange 105 WheelScrollLines", "SetMouseTrails 0",
                   "PostSettingChange 93"}));
  EXPECT_EQ(r.Acceleration, 15);  // not used while acceleration is on
}

TEST_F(PointerSettingsTest, ApplyGoesOnPastFailingSystemCalls) {
  system.Fail("SetDoubleClickTime");
  system.Fail("SetMouse");
  system.Fail("SetWheelScrollLines");
  OpenMouseSettingsKey();
  r.DbleClickSpeed = 300;
  r.Orientation = 1;
  r.MouseSpeed = 14;

  Apply();

  // The eight are the double-click time, the button swap, SetMouse, the speed, the wheel lines,
  // the broadcast, the trails and the final post; registry accesses are not counted. The three
  // failures therefore skip nothing, not even the broadcast that follows the failed wheel call.
  EXPECT_EQ(system.Calls().size(), 8u);
  EXPECT_TRUE(system.Current().swapped);
  EXPECT_EQ(system.Current().speed, 14);
  EXPECT_EQ(LastCallOf("PostSettingChange"), "PostSettingChange 93");
}

// PointerSettingsTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PointerAccelerationOffTest : public PointerSettingsTest,
                                   public ::testing::WithParamInterface<int> {};

// With acceleration off and nonzero values stored, Apply writes zeros to the registry, hands zeros
// to SetMouse and resets the profile's row from 8 to 0, so the earlier choice of row is gone
// afterwards.
TEST_P(PointerAccelerationOffTest, ClearsTheRegistryAndTheProfileRow) {
  SetAcceleration("1", "6", "10");
  OpenMouseSettingsKey();
  r.AccelerationFlag = GetParam();
  r.Acceleration = 8;

  Apply();

  const Lines lines = log.Lines();
  // The zeros are stored before SetMouse is called, in the order speed, threshold 2, threshold 1.
  const Lines expected = {"RegQueryValue MouseThreshold1", "RegSetValue MouseSpeed 0",
                          "RegSetValue MouseThreshold2 0", "RegSetValue MouseThreshold1 0",
                          "SetMouse 0 0 0"};
  ASSERT_GE(lines.size(), 2 + expected.size());
  EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + expected.size()), expected);
  EXPECT_EQ(r.Acceleration, 0);
  EXPECT_EQ(MouseValue("MouseSpeed"), "0");
  EXPECT_EQ(MouseValue("MouseThreshold1"), "0");
  EXPECT_EQ(MouseValue("MouseThreshold2"), "0");
}

// For Apply only 1 means on; 2 is handled like 0.
INSTANTIATE_TEST_SUITE_P(FlagsOtherThanOne, PointerAccelerationOffTest, ::testing::Values(0, 2));

TEST_F(PointerSettingsTest, AccelerationOffWithNothingToClearWritesNothing) {
  // All three texts parse to 0, so there is nothing to clear. The profile's row 8 then survives,
  // unlike in the case where nonzero values are found.
  SetAcceleration("0", "", "junk");
  OpenMouseSettingsKey();
  r.Acceleration = 8;

  Apply();

  // Searching backwards from position 0 can match only at the start of the line, which makes this
  // a prefix test.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.rfind("RegSetValue", 0), line.npos);
  EXPECT_EQ(r.Acceleration, 8);
  EXPECT_EQ(LastCallOf("SetMouse"), "SetMouse 0 0 0");
}

// The key is deliberately left closed: all three acceleration values then count as 0, and Apply
// still runs through to its last call.
TEST_F(PointerSettingsTest, ApplyWithoutAnOpenKeyReadsZeros) {
  r.AccelerationFlag = 1;
  Apply();
  EXPECT_EQ(LastCallOf("SetMouse"), "SetMouse 0 0 0");
  EXPECT_EQ(LastCallOf("PostSettingChange"), "PostSettingChange 93");
}

struct ApplyValueCase {
  const char* description;
  std::function<void(MemoryRegistry&)> setUp;  // of "MouseSpeed"
  // The stored speed is the last of the three numbers, after the two thresholds.
  const char* setMouse;
};

// GoogleTest finds this overload through the namespace of the argument and uses it to show the
// parameter in its output; without it the struct would be printed as raw bytes.
void PrintTo(const ApplyValueCase& c, std::ostream* os) { *os << c.description; }

class PointerApplyValueTest : public PointerSettingsTest,
                              public ::testing::WithParamInterface<ApplyValueCase> {};

TEST_P(PointerApplyValueTest, ReadsTheRegistryTextAsANumber) {
  SetMouseValue("MouseThreshold1", "6");
  SetMouseValue("MouseThreshold2", "10");
  // Touches only the speed, so the thresholds 6 and 10 must come through unchanged in each case.
  GetParam().setUp(registry);
  OpenMouseSettingsKey();
  r.AccelerationFlag = 1;

  Apply();

  EXPECT_EQ(LastCallOf("SetMouse"), GetParam().setMouse) << GetParam().description;
}

// A free function because the case lambdas are created outside a fixture and are handed nothing
// but the registry.
void SetSpeed(MemoryRegistry& registry, const std::string& text) {
  registry.SetString(RegistryRoot::CurrentUser, kMouse, "MouseSpeed", text);
}

// A text of 259 digits and its terminator takes 260 bytes; it is still read and then limited to
// INT32_MAX. With 300 digits the value counts as 0 rather than being cut short. A DWORD holding 2
// also gives 0, not 2.
INSTANTIATE_TEST_SUITE_P(
    MouseSpeedValues, PointerApplyValueTest,
    ::testing::Values(ApplyValueCase{"missing", [](MemoryRegistry&) {}, "SetMouse 6 10 0"},
                      ApplyValueCase{"empty", [](MemoryRegistry& m) { SetSpeed(m, ""); },
                                     "SetMouse 6 10 0"},
                      ApplyValueCase{"non-numeric", [](MemoryRegistry& m) { SetSpeed(m, "fast"); },
                                     "SetMouse 6 10 0"},
                      ApplyValueCase{"negative", [](MemoryRegistry& m) { SetSpeed(m, "-2"); },
                                     "SetMouse 6 10 -2"},
                      ApplyValueCase{"259 digits fit",
                                     [](MemoryRegistry& m) { SetSpeed(m, std::string(259, '1')); },
                                     "SetMouse 6 10 2147483647"},
                      ApplyValueCase{"longer than the buffer",
                                     [](MemoryRegistry& m) { SetSpeed(m, std::string(300, '1')); },
                                     "SetMouse 6 10 0"},
                      ApplyValueCase{"without terminator",
                                     [](MemoryRegistry& m) {
                                       // The stored data ends with the digit itself, so the reader
                                       // cannot count on finding a zero byte in it.
                                       m.SetStringWithoutTerminator(RegistryRoot::CurrentUser,
                                                                    kMouse, "MouseSpeed", "2");
                                     },
                                     "SetMouse 6 10 2"},
                      ApplyValueCase{"another type",
                                     [](MemoryRegistry& m) {
                                       m.SetValue(RegistryRoot::CurrentUser, kMouse, "MouseSpeed",
                                                  MemoryRegistry::kDword, {2, 0, 0, 0});
                                     },
                                     "SetMouse 6 10 0"}));

struct WheelCase {
  int flag, speed;
  const char* applied;
  const char* stored;
};

void PrintTo(const WheelCase& c, std::ostream* os) {
  *os << "flag " << c.flag << " speed " << c.speed;
}

class PointerWheelTest : public PointerSettingsTest,
                         public ::testing::WithParamInterface<WheelCase> {};

// Apply takes flags 1 and 2 as page scrolling and passes -1 as an unsigned number, 4294967295. The
// store writes -1 for flag 1 but the plain speed for flag 2, so with flag 2 and speed 5 the system
// scrolls by pages while the registry holds 5.
TEST_P(PointerWheelTest, OnePagePerNotchOnApplyButOnlyFlagOneStoresIt) {
  r.ScrollWheelFlag = GetParam().flag;
  r.ScrollWheelSpeed = GetParam().speed;
  Apply();
  ASSERT_EQ(StorePointerSettings(r, registry), 1);

  EXPECT_EQ(LastCallOf("SetWheelScrollLines"), GetParam().applied);
  EXPECT_EQ(DesktopValue("WheelScrollLines"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Flags, PointerWheelTest,
                         ::testing::Values(WheelCase{0, 3, "SetWheelScrollLines 3", "3"},
                                           WheelCase{1, 3, "SetWheelScrollLines 4294967295", "-1"},
                                           WheelCase{2, 5, "SetWheelScrollLines 4294967295", "5"}));

struct TrailsCase {
  int on, length;
  const char* applied;
  const char* stored;
};

void PrintTo(const TrailsCase& c, std::ostream* os) {
  *os << "on " << c.on << " length " << c.length;
}

class PointerTrailsTest : public PointerSettingsTest,
                          public ::testing::WithParamInterface<TrailsCase> {};

// A length of 0 becomes 4 on both paths, and a flag of 2 counts as off on both. A length of -2
// goes through Apply unchanged and shows up unsigned as 2^32 - 2 = 4294967294.
TEST_P(PointerTrailsTest, TrailsAreOnOnlyWithFlagOneAndZeroCountsAsFour) {
  r.bMouseTrails = GetParam().on;
  r.MouseTrails = GetParam().length;
  Apply();
  ASSERT_EQ(StorePointerSettings(r, registry), 1);

  EXPECT_EQ(LastCallOf("SetMouseTrails"), GetParam().applied);
  EXPECT_EQ(MouseValue("MouseTrails"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Values, PointerTrailsTest,
                         ::testing::Values(TrailsCase{1, 0, "SetMouseTrails 4", "4"},
                                           TrailsCase{1, 6, "SetMouseTrails 6", "6"},
                                           TrailsCase{0, 6, "SetMouseTrails 0", "0"},
                                           TrailsCase{2, 6, "SetMouseTrails 0", "0"},
                                           // Only the store counts negative lengths as 4.
                                           TrailsCase{1, -2, "SetMouseTrails 4294967294", "4"}));

// ---- Store ----

TEST_F(PointerSettingsTest, StoreWritesBothKeysInOrder) {
  // With both keys in place the store just opens them, and it closes the mouse key before it opens
  // the desktop key.
  registry.AddKey(RegistryRoot::CurrentUser, kMouse);
  registry.AddKey(RegistryRoot::CurrentUser, kDesktop);
  r.AccelerationFlag = 1;
  // Lies beyond the last row, 19, so that row's values are written: 2, 4 and 24 - 19 = 5.
  r.Acceleration = 25;
  r.ScrollWheelFlag = 1;

  EXPECT_EQ(StorePointerSettings(r, registry), 1);

  EXPECT_EQ(
      log.Lines(),
      (Lines{
          "RegOpenKey HKEY_CURRENT_USER Control Panel\\Mouse", "RegSetValue DoubleClickSpeed 500",
          "RegSetValue MouseSensitivity 10", "RegSetValue MouseTrails 0",
          "RegSetValue MouseSpeed 2", "RegSetValue MouseThreshold1 4",
          "RegSetValue MouseThreshold2 5", "RegCloseKey HKEY_CURRENT_USER Control Panel\\Mouse",
          "RegOpenKey HKEY_CURRENT_USER Control Panel\\Desktop", "RegSetValue WheelScrollLines -1",
          "RegCloseKey HKEY_CURRENT_USER Control Panel\\Desktop"}));
  // Registry string data includes its terminator, so the text 500 takes four bytes.
  const auto stored = registry.GetValue(RegistryRoot::CurrentUser, kMouse, "DoubleClickSpeed");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bytes, (std::vector<std::uint8_t>{'5', '0', '0', 0}));
}

TEST_F(PointerSettingsTest, StoreCreatesMissingKeys) {
  EXPECT_EQ(StorePointerSettings(r, registry), 1);
  EXPECT_EQ(MouseValue("MouseSensitivity"), "10");
  EXPECT_EQ(DesktopValue("WheelScrollLines"), "3");
  // The fixture's own key stays closed in this test, so zero means that the store closed both keys
  // it had opened.
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

struct RowCase {
  int flag, acceleration;
  const char* speed;
  const char* threshold1;
  const char* threshold2;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "flag " << c.flag << " acceleration " << c.acceleration;
}

class PointerStoreRowTest : public PointerSettingsTest,
                            public ::testing::WithParamInterface<RowCase> {};

// Flag 0 or a negative row writes three zeros. Flag 2 still writes its row, here row 3 with 1, 14
// - 3 = 11 and 0, although Apply treats the same flag as off.
TEST_P(PointerStoreRowTest, WritesTheChosenRow) {
  r.AccelerationFlag = GetParam().flag;
  r.Acceleration = GetParam().acceleration;
  ASSERT_EQ(StorePointerSettings(r, registry), 1);
  EXPECT_EQ(MouseValue("MouseSpeed"), GetParam().speed);
  EXPECT_EQ(MouseValue("MouseThreshold1"), GetParam().threshold1);
  EXPECT_EQ(MouseValue("MouseThreshold2"), GetParam().threshold2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PointerStoreRowTest,
    ::testing::Values(RowCase{1, 25, "2", "4", "5"},  // clamped to row 19
                      RowCase{1, 19, "2", "4", "5"}, RowCase{1, 10, "1", "4", "0"},
                      RowCase{1, 11, "2", "4", "13"}, RowCase{0, 10, "0", "0", "0"},
                      RowCase{1, -1, "0", "0", "0"}, RowCase{2, 3, "1", "11", "0"}));

// A failure at the mouse key ends the store before the desktop key is created. A failure at the
// desktop key gives the same -1 but comes after the mouse values were written, and those are not
// rolled back.
TEST_F(PointerSettingsTest, StoreStopsAtAKeyThatCannotBeOpenedOrCreated) {
  registry.FailCreate(kMouse);
  EXPECT_EQ(StorePointerSettings(r, registry), -1);
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::CurrentUser, kMouse));
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::CurrentUser, kDesktop));

  // A fresh registry, so that the mouse key can be created and just the desktop key fails.
  MemoryRegistry noDesktop;
  noDesktop.FailCreate(kDesktop);
  EXPECT_EQ(StorePointerSettings(r, noDesktop), -1);
  // MouseThreshold2 is the last value written to the mouse key, so finding it shows that this key
  // was completed.
  EXPECT_EQ(noDesktop.GetString(RegistryRoot::CurrentUser, kMouse, "MouseThreshold2"), "0");
  EXPECT_EQ(noDesktop.OpenHandleCount(), 0u);
}

// ---- Read ----

TEST_F(PointerSettingsTest, ReadFillsThePointerFields) {
  SetMouseValue("DoubleClickSpeed", "450");
  SetMouseValue("MouseSensitivity", "12");
  SetMouseValue("MouseTrails", "5");
  // Rows 11 to 15 have a second threshold of at least 9, since 24 - 15 = 9, so the last fitting
  // row is 15.
  SetAcceleration("2", "4", "9");
  // Stands for a page per notch, so it is read as flag 1 with a line count of 0 and not as a
  // number of lines.
  registry.SetString(RegistryRoot::CurrentUser, kDesktop, "WheelScrollLines", "-1");
  // Zeroed so that the fixture's defaults cannot pass for values that were read.
  r = ProfileRecord{};

  EXPECT_EQ(ReadPointerSettings(r, registry), 1);

  EXPECT_EQ(r.DbleClickSpeed, 450);
  EXPECT_EQ(r.MouseSpeed, 12);
  EXPECT_EQ(r.MouseTrails, 5);
  EXPECT_EQ(r.bMouseTrails, 1);
  EXPECT_EQ(r.Acceleration, 15);
  EXPECT_EQ(r.AccelerationFlag, 1);
  EXPECT_EQ(r.ScrollWheelSpeed, 0);
  EXPECT_EQ(r.ScrollWheelFlag, 1);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

struct ScanCase {
  const char* speed;
  const char* threshold1;
  const char* threshold2;
  // The profile's row before the read, which is kept when no table row matches.
  int before;
  int acceleration;
  int flag;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.speed << " " << c.threshold1 << " " << c.threshold2 << " from " << c.before;
}

class PointerReadScanTest : public PointerSettingsTest,
                            public ::testing::WithParamInterface<ScanCase> {};

// The flag depends on the resulting row and not on the stored speed: speed 1 gives flag 0 with
// rows 1 and 2 but flag 1 with rows 7 and 10. This holds for a row that was merely kept as well.
TEST_P(PointerReadScanTest, TheLastMatchingRowWinsAndTheFlagFollowsTheRow) {
  SetAcceleration(GetParam().speed, GetParam().threshold1, GetParam().threshold2);
  r.Acceleration = GetParam().before;
  // Only the mouse key was set up; the read creates the missing desktop key, so it still returns
  // 1.
  ASSERT_EQ(ReadPointerSettings(r, registry), 1);
  EXPECT_EQ(r.Acceleration, GetParam().acceleration);
  EXPECT_EQ(r.AccelerationFlag, GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerReadScanTest,
                         ::testing::Values(ScanCase{"1", "4", "0", 0, 10, 1},
                                           ScanCase{"1", "13", "0", 0, 1, 0},
                                           ScanCase{"1", "6", "10", 7, 7, 1},  // no row matches
                                           ScanCase{"1", "6", "10", 2, 2, 0}));

struct ReadTrailsCase {
  const char* stored;  // null: missing
  int length, on;
};

void PrintTo(const ReadTrailsCase& c, std::ostream* os) {
  *os << (c.stored ? c.stored : "(missing)");
}

class PointerReadTrailsTest : public PointerSettingsTest,
                              public ::testing::WithParamInterface<ReadTrailsCase> {};

// Lengths 2 and 7, the ends of the range, are kept and turn trails on. The values 0, 1 and 8 and a
// missing value give length 4 with trails off.
TEST_P(PointerReadTrailsTest, OnlyTwoToSevenAreTrails) {
  if (GetParam().stored) SetMouseValue("MouseTrails", GetParam().stored);
  ASSERT_EQ(ReadPointerSettings(r, registry), 1);
  EXPECT_EQ(r.MouseTrails, GetParam().length);
  EXPECT_EQ(r.bMouseTrails, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Values, PointerReadTrailsTest,
                         ::testing::Values(ReadTrailsCase{"1", 4, 0}, ReadTrailsCase{"8", 4, 0},
                                           ReadTrailsCase{"0", 4, 0}, ReadTrailsCase{nullptr, 4, 0},
                                           ReadTrailsCase{"2", 2, 1}, ReadTrailsCase{"7", 7, 1}));

TEST_F(PointerSettingsTest, ReadWheelLinesOtherThanMinusOneAreLines) {
  registry.SetString(RegistryRoot::CurrentUser, kDesktop, "WheelScrollLines", "-2");
  // Set beforehand so that the read can be seen to clear it.
  r.ScrollWheelFlag = 1;
  ASSERT_EQ(ReadPointerSettings(r, registry), 1);
  EXPECT_EQ(r.ScrollWheelSpeed, -2);
  EXPECT_EQ(r.ScrollWheelFlag, 0);
}

struct ReadValueCase {
  const char* description;
  std::function<void(MemoryRegistry&)> setUp;  // of "DoubleClickSpeed"
  int value;
};

void PrintTo(const ReadValueCase& c, std::ostream* os) { *os << c.description; }

class PointerReadValueTest : public PointerSettingsTest,
                             public ::testing::WithParamInterface<ReadValueCase> {};

TEST_P(PointerReadValueTest, ReadsAtMostEightyBytesAsANumber) {
  GetParam().setUp(registry);
  ASSERT_EQ(ReadPointerSettings(r, registry), 1);
  EXPECT_EQ(r.DbleClickSpeed, GetParam().value) << GetParam().description;
}

// Plays the same part for the read cases as SetSpeed does for the apply cases.
void SetDoubleClick(MemoryRegistry& registry, const std::string& text) {
  registry.SetString(RegistryRoot::CurrentUser, kMouse, "DoubleClickSpeed", text);
}

// The limit here is 80 bytes, well below the 260 that Apply accepts. A sign, 78 digits and the
// terminator fill it exactly, and the number is then limited to INT32_MIN. A text of 100 digits,
// or 80 digits that leave no room for a terminator, gives 0 and not a shortened number.
INSTANTIATE_TEST_SUITE_P(
    DoubleClickSpeedValues, PointerReadValueTest,
    ::testing::Values(
        ReadValueCase{"missing", [](MemoryRegistry&) {}, 0},
        ReadValueCase{"empty", [](MemoryRegistry& m) { SetDoubleClick(m, ""); }, 0},
        ReadValueCase{"non-numeric", [](MemoryRegistry& m) { SetDoubleClick(m, "slow"); }, 0},
        ReadValueCase{"digits then text", [](MemoryRegistry& m) { SetDoubleClick(m, "450ms"); },
                      450},
        ReadValueCase{"negative", [](MemoryRegistry& m) { SetDoubleClick(m, "-450"); }, -450},
        ReadValueCase{"79 digits fit",
                      [](MemoryRegistry& m) { SetDoubleClick(m, "-" + std::string(78, '1')); },
                      INT32_MIN},
        ReadValueCase{"longer than 80 bytes",
                      [](MemoryRegistry& m) { SetDoubleClick(m, std::string(100, '1')); }, 0},
        ReadValueCase{"80 bytes without terminator",
                      [](MemoryRegistry& m) {
                        m.SetStringWithoutTerminator(RegistryRoot::CurrentUser, kMouse,
                                                     "DoubleClickSpeed", std::string(80, '1'));
                      },
                      0},
        ReadValueCase{"without terminator",
                      [](MemoryRegistry& m) {
                        m.SetStringWithoutTerminator(RegistryRoot::CurrentUser, kMouse,
                                                     "DoubleClickSpeed", "450");
                      },
                      450},
        ReadValueCase{"another type",
                      [](MemoryRegistry& m) {
                        // These bytes are 500 in little-endian order, yet the read gives 0.
                        m.SetValue(RegistryRoot::CurrentUser, kMouse, "DoubleClickSpeed",
                                   MemoryRegistry::kDword, {0xF4, 0x01, 0, 0});
                      },
                      0}));

TEST_F(PointerSettingsTest, ReadWithoutTheMouseKeyChangesNothing) {
  // The read creates missing keys, so leaving the key out would not be enough; its creation has to
  // fail.
  registry.FailCreate(kMouse);
  const ProfileRecord before = r;
  // The read returns 0 for a failure at the mouse key, where the store returns -1.
  EXPECT_EQ(ReadPointerSettings(r, registry), 0);
  // Compares the whole record, so a change to a field outside the pointer settings would be
  // noticed too.
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST_F(PointerSettingsTest, ReadWithoutTheDesktopKeyKeepsTheMouseValues) {
  registry.FailCreate(kDesktop);
  SetMouseValue("DoubleClickSpeed", "450");
  // Both values differ from the fixture's defaults of 3 and 0, so keeping them can be told from
  // resetting them.
  r.ScrollWheelSpeed = 9;
  r.ScrollWheelFlag = 1;

  // Here -1 means a partly filled record: the mouse values are already in it when the desktop key
  // fails, and the wheel fields stay as they were.
  EXPECT_EQ(ReadPointerSettings(r, registry), -1);
  EXPECT_EQ(r.DbleClickSpeed, 450);
  EXPECT_EQ(r.ScrollWheelSpeed, 9);
  EXPECT_EQ(r.ScrollWheelFlag, 1);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// Reading and storing again does not preserve low rows. Threshold 12 matches row 2, since 14 - 2 =
// 12, and the read sets the flag to 0 for that row. The store then goes by the flag and replaces
// 1, 12, 0 with zeros.
TEST_F(PointerSettingsTest, ReadThenStoreTurnsALowRowIntoRowZero) {
  SetAcceleration("1", "12", "0");
  ASSERT_EQ(ReadPointerSettings(r, registry), 1);
  ASSERT_EQ(r.Acceleration, 2);
  ASSERT_EQ(r.AccelerationFlag, 0);

  ASSERT_EQ(StorePointerSettings(r, registry), 1);
  EXPECT_EQ(MouseValue("MouseSpeed"), "0");
  EXPECT_EQ(MouseValue("MouseThreshold1"), "0");
  EXPECT_EQ(MouseValue("MouseThreshold2"), "0");
}

}  // namespace
