// The Windows pointer settings of a profile after the mouse switches to it:
// stored in the user's registry by the documented conversions and applied
// to the running system.
#include <windows.h>

#include <memory>

#include "AppliedPointerSettings.h"
#include "InputCodes.h"
#include "InputTest.h"
#include "PointerRegistry.h"
#include "UnderWine.h"

namespace e2e {
namespace input {
namespace {

constexpr UINT kProfileChangedNotice = 1255;
constexpr int kOnePage = -1;

struct PointerProfile {
  int dbleClickSpeed;
  int mouseSpeed;
  int scrollWheelSpeed;
  int scrollWheelFlag;
  int mouseTrails;
  int bMouseTrails;
  int acceleration;
  int accelerationFlag;
};

struct PointerCase {
  const char* name;
  PointerProfile profile;
  // In the order of kPointerValueNames: DoubleClickSpeed, MouseSensitivity,
  // MouseTrails, MouseSpeed, MouseThreshold1, MouseThreshold2,
  // WheelScrollLines.
  const char* stored[7];
  AppliedPointerSettings applied;  // wheel, trails, speed, double click, SPI_GETMOUSE
};

AppliedPointerSettings Applied(int wheelLines, int trails, int speed, int doubleClick,
                               int threshold1, int threshold2, int acceleration) {
  AppliedPointerSettings applied;
  applied.wheelLines = wheelLines;
  applied.trails = trails;
  applied.speed = speed;
  applied.doubleClick = doubleClick;
  applied.threshold1 = threshold1;
  applied.threshold2 = threshold2;
  applied.acceleration = acceleration;
  return applied;
}

// Acceleration rows: 0 is (0, 0, 0); i = 1 to 10 is (1, 14 - i, 0); i = 11
// to 19 is (2, 4, 24 - i), as "MouseSpeed", "MouseThreshold1",
// "MouseThreshold2". The apply hands SPI_SETMOUSE {threshold 1, threshold 2,
// speed} as the registry holds them.
const PointerCase kPointerCases[] = {
    {"acceleration row 13, trails of 6",
     {420, 7, 5, 0, 6, 1, 13, 1},
     {"420", "7", "6", "2", "4", "11", "5"},
     Applied(5, 6, 7, 420, 4, 11, 2)},
    {"one page per notch, trails of 0 count as 4, acceleration 25 clamped to row 19",
     {650, 15, 9, 1, 0, 1, 25, 1},
     {"650", "15", "4", "2", "4", "5", "-1"},
     Applied(kOnePage, 4, 15, 650, 4, 5, 2)},
    {"acceleration off stores row 0, trails off",
     {300, 3, 2, 0, 5, 0, 7, 0},
     {"300", "3", "0", "0", "0", "0", "2"},
     Applied(2, 0, 3, 300, 0, 0, 0)},
    {"wheel flag 2 stores the lines but applies one page, acceleration row 3",
     {500, 12, 4, 2, 3, 1, 3, 1},
     {"500", "12", "3", "1", "11", "0", "4"},
     Applied(kOnePage, 3, 12, 500, 11, 0, 1)},
};

ProfileText ProfileOf(const PointerProfile& p) {
  return ProfileText()
      .Set("DbleClickSpeed", p.dbleClickSpeed)
      .Set("MouseSpeed", p.mouseSpeed)
      .Set("ScrollWheelSpeed", p.scrollWheelSpeed)
      .Set("ScrollWheelFlag", p.scrollWheelFlag)
      .Set("MouseTrails", p.mouseTrails)
      .Set("bMouseTrails", p.bMouseTrails)
      .Set("Acceleration", p.acceleration)
      .Set("AccelerationFlag", p.accelerationFlag);
}

class PointerSettings : public InputTest {
 protected:
  // The customizer stand-in records the notice that a profile switch sends
  // once the pointer settings are stored and applied.
  void StartCustomizer() {
    customizer_ =
        std::make_unique<ChildProcess>(folder.File(kCustomizer.program), "", folder.Path());
    ASSERT_TRUE(WaitFor([] { return FindWindowA(nullptr, kCustomizer.title) != nullptr; }))
        << "the customizer stand-in did not start";
  }
  size_t ProfileNotices() const {
    return folder.LogOf(kCustomizer).Messages(kProfileChangedNotice).size();
  }

 private:
  std::unique_ptr<ChildProcess> customizer_;
};

TEST_F(PointerSettings, ProfileSwitchStoresAndAppliesThePointerSettingsOfTheNewProfile) {
  std::vector<ProfileText> profiles = {ProfileText()};
  for (const PointerCase& pointer : kPointerCases) profiles.push_back(ProfileOf(pointer.profile));
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles(profiles));
  ASSERT_NO_FATAL_FAILURE(StartCustomizer());

  for (size_t i = 0; i < std::size(kPointerCases); ++i) {
    const PointerCase& pointer = kPointerCases[i];
    SCOPED_TRACE(pointer.name);
    const size_t notices = ProfileNotices();
    // Profile p is event argument p + 1; profile 0 is the first profile.
    ASSERT_NO_FATAL_FAILURE(DeviceEvent(kProfileEvent, static_cast<unsigned>(i + 2)));
    ASSERT_TRUE(WaitFor([&] { return ProfileNotices() > notices; }))
        << "the customizer was not told of the switch";

    for (size_t v = 0; v < std::size(kPointerValueNames); ++v) {
      EXPECT_EQ(ReadPointerValue(kPointerValueNames[v]), pointer.stored[v])
          << kPointerValueNames[v].key << "\\" << kPointerValueNames[v].name;
    }
    const AppliedPointerSettings applied =
        ReadAppliedPointerSettings(folder.File("pointer_report.log"));
    ASSERT_TRUE(applied.read) << "no pointer report: " << applied.text;
    const AppliedPointerSettings& expected = pointer.applied;
    EXPECT_EQ(applied.wheelLines,
              expected.wheelLines == kOnePage ? OnePageWheelLines() : expected.wheelLines)
        << applied.text;
    EXPECT_EQ(applied.trails, expected.trails) << applied.text;
    if (!RunningUnderWine()) {
      EXPECT_EQ(applied.speed, expected.speed) << applied.text;
    }
    EXPECT_EQ(applied.doubleClick, expected.doubleClick) << applied.text;
    EXPECT_EQ(applied.threshold1, expected.threshold1) << applied.text;
    EXPECT_EQ(applied.threshold2, expected.threshold2) << applied.text;
    EXPECT_EQ(applied.acceleration, expected.acceleration) << applied.text;
  }
}

}  // namespace
}  // namespace input
}  // namespace e2e
