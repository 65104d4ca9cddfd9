// The shared settings block and its lock between the real
// monitor and a customizer: the Brellcast.exe stand-in, which reads and
// writes the named section under the named mutex, posts 1224, 1226 and 1227,
// logs the section's CurrentProfile with every message it receives, and can
// hold the mutex or end while holding it (tools/standins/Customizer.h).
#include <cstdio>

#include "CustomizerStandIn.h"
#include "ExpectedUpload.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "StandInLog.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

using namespace layout;

constexpr char kMouseKey[] = "Control Panel\\Mouse";

class SharedBlock : public MonitorTest {
 protected:
  // Lays out the upload profiles (CurrentProfile 3), starts the monitor and
  // waits for the end of its start-up (and, with the mouse, of the first
  // upload), then starts the customizer stand-in. The block as loaded is
  // loaded_; the section must hold it.
  void StartAll(bool mousePresent) {
    profiles_.Lay(folder);
    ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));
    loaded_ = profiles_.Expected(QuietPointerRegistry());
    folder.SetMousePresent(mousePresent);
    monitor_ = &StartMonitor();
    window_ = WaitForMonitorWindow(*monitor_);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(WaitForCompanionStart(kOsdProgram)) << "start-up did not finish";
    if (mousePresent) {
      const std::size_t count = WriteCount(ExpectedUpload(loaded_, true));
      ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().Writes().size() >= count; },
                          static_cast<DWORD>(count * 100 + 15000), 100))
          << "the start-up upload did not complete\n"
          << folder.MouseLog().Text();
      Sleep(300);
      ASSERT_EQ(folder.MouseLog().Writes().size(), count);
    }
    Bytes section;
    ASSERT_TRUE(Section(&section));
    ASSERT_TRUE(BlocksEqual(loaded_, section)) << "the section after start-up";
    ASSERT_TRUE(customizer_.Start()) << "the customizer stand-in did not start";
  }

  bool Section(Bytes* block) {
    std::string error;
    if (ReadSharedSection(block, &error)) return true;
    ADD_FAILURE() << error;
    return false;
  }

  // Waits until the section (read under the mutex) satisfies the condition.
  template <typename Condition>
  bool WaitForSection(Condition condition, Bytes* block, DWORD timeoutMs = kBoundMs) {
    std::string error;
    return WaitFor([&] { return ReadSharedSection(block, &error, 1000) && condition(*block); },
                   timeoutMs);
  }

  // Whether the monitor's window thread answers a sent message within the bound.
  bool MonitorAnswers(DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
  }

  StandInLog CustomizerLog() const { return folder.LogOf(kCustomizer); }

  // The customizer logs 1255 first and what it read from the section after,
  // once it has opened the section and taken the lock.
  bool WaitForSectionReading() {
    return WaitFor(
        [&] { return !SectionReadings(CustomizerLog().Text(), kProfileChanged).empty(); });
  }

  PointerRegistrySaver savedRegistry_;
  FolderProfiles profiles_ = UploadProfiles();
  Bytes loaded_;
  ChildProcess* monitor_ = nullptr;
  HWND window_ = nullptr;
  CustomizerStandIn customizer_{folder};
};

// A profile switch by the mouse: the section holds the new CurrentProfile in its
// first 4 bytes, and the customizer gets 1255 only after the copy.
TEST_F(SharedBlock, ProfileSwitchByTheMouseIsInTheSectionBeforeTheCustomizerGets1255) {
  ASSERT_NO_FATAL_FAILURE(StartAll(true));
  const std::size_t writesBefore = folder.MouseLog().Writes().size();

  ASSERT_EQ(Vmousectl("event 0x7000 3"), 0u);
  ASSERT_TRUE(WaitFor([&] { return CustomizerLog().Received(kProfileChanged); }))
      << CustomizerLog().Text();
  ASSERT_TRUE(WaitForSectionReading()) << CustomizerLog().Text();
  const std::vector<SectionReading> readings =
      SectionReadings(CustomizerLog().Text(), kProfileChanged);
  ASSERT_EQ(readings.size(), 1u) << CustomizerLog().Text();
  EXPECT_TRUE(readings[0].read) << readings[0].value;
  EXPECT_EQ(readings[0].currentProfile, 2) << "CurrentProfile in the section when 1255 arrived";

  Bytes section;
  ASSERT_TRUE(Section(&section));
  Bytes expected = loaded_;
  PutInt32(expected, kCurrentProfile, 2);
  EXPECT_TRUE(BlocksEqual(expected, section)) << "only CurrentProfile changes";
  // The mouse is told the active profile (command 2 with 3) and config.ini
  // keeps its CurrentProfile.
  EXPECT_TRUE(WaitFor([&] {
    return folder.MouseLog().FindWrite("SetFeature", DeviceCommand(2, 3, 0)) >= 0;
  })) << folder.MouseLog().Text();
  EXPECT_EQ(folder.MouseLog().Writes().size(), writesBefore + 1);
  EXPECT_EQ(folder.ConfigInt("Setting", "CurrentProfile", -1), 3);
}

// A block that the customizer writes and announces with 1224 becomes the
// monitor's: the next upload (UploadAll(0)) is built from it, with a changed
// CPI level and lighting in the settings blocks and the button tables of the
// profiles whose 16 pending values hold a 1.
TEST_F(SharedBlock, ABlockAnnouncedWith1224IsTakenOverByTheNextUpload) {
  ASSERT_NO_FATAL_FAILURE(StartAll(true));
  const std::size_t writesBefore = folder.MouseLog().Writes().size();

  Bytes block;
  ASSERT_TRUE(Section(&block));
  PutInt32(block, Record(1) + kCpiLevel_X + 4 * 3, 300);
  PutInt32(block, Record(1) + kCpiStep, 6);
  PutInt32(block, Record(0) + kLightSwitch, 1);
  PutInt32(block, Record(0) + kLightType, 0);
  // The first value of row 2: the 16 values of row 1 (on-board profile 2)
  // and those of row 2 (on-board profile 3) see it; rows 0 and 3 do not.
  PutInt32(block, kPendingUpload + 2 * kPendingRowSize, 1);
  ASSERT_TRUE(ProfilePending(block, 2) && ProfilePending(block, 3));
  ASSERT_FALSE(ProfilePending(block, 1) || ProfilePending(block, 4));
  ASSERT_TRUE(customizer_.WriteBlock(block, kApplyAllSettings));

  const std::vector<ExpectedCommand> stream = ExpectedUpload(block, false);
  const std::size_t count = WriteCount(stream);
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().Writes().size() >= writesBefore + count; },
                      static_cast<DWORD>(count * 100 + 10000), 100))
      << "no second upload\n"
      << folder.MouseLog().Text();
  const std::vector<DriverCall> writes = folder.MouseLog().Writes();
  EXPECT_EQ(FindUploadStart(writes, writesBefore), static_cast<int>(writesBefore));
  EXPECT_TRUE(StreamMatches(stream, writes, writesBefore));

  // Then OnApplyAllSetting: 1256 to the customizer, after the last write.
  ASSERT_TRUE(WaitFor([&] { return CustomizerLog().Received(kApplyDone); }))
      << CustomizerLog().Text();
  EXPECT_GE(CustomizerLog().Messages(kApplyDone).front().ms, writes.back().ms);
  Sleep(300);
  EXPECT_EQ(folder.MouseLog().Writes().size(), writesBefore + count);
}

// 1227: the block is copied in and the pointer settings applied to the
// running system, not stored in the registry.
TEST_F(SharedBlock, With1227ThePointerSettingsAreAppliedButNotStored) {
  ASSERT_NO_FATAL_FAILURE(StartAll(false));
  const SystemPointer before = QuerySystemPointer(folder);
  ASSERT_TRUE(before.read) << before.text;
  EXPECT_EQ(before.doubleClickTime, 430) << "the start-up apply of the registry's value";
  EXPECT_EQ(before.wheelScrollLines, 6);
  // Acceleration values that an apply with AccelerationFlag 0 sets to 0.
  PointerRegistry registry = QuietPointerRegistry();
  registry.mouseSpeed = "1";
  registry.threshold1 = "6";
  registry.threshold2 = "10";
  ASSERT_TRUE(SetPointerRegistry(registry));

  Bytes block;
  ASSERT_TRUE(Section(&block));
  const std::size_t current = Record(3);
  PutInt32(block, current + kDbleClickSpeed, 777);
  PutInt32(block, current + kScrollWheelSpeed, 11);
  PutInt32(block, current + kScrollWheelFlag, 0);
  PutInt32(block, current + kMouseTrails, 6);
  PutInt32(block, current + kbMouseTrails, 1);
  PutInt32(block, current + kMouseSpeed, 15);
  PutInt32(block, current + kAcceleration, 5);
  PutInt32(block, current + kAccelerationFlag, 0);
  ASSERT_TRUE(customizer_.WriteBlock(block, kReloadAndApplySettings));

  SystemPointer after;
  EXPECT_TRUE(WaitFor(
      [&] {
        after = QuerySystemPointer(folder);
        return after.read && after.doubleClickTime == 777 && after.wheelScrollLines == 11 &&
               after.mouseTrails == 6;
      },
      10000, 200))
      << "the system's pointer settings after 1227:\n"
      << after.text;
  EXPECT_EQ(after.mouse[0], 0);
  EXPECT_EQ(after.mouse[1], 0);
  EXPECT_EQ(after.mouse[2], 0);
  // SPI_SETMOUSESPEED passes the speed in pvParam. Wine 8.0 stores uiParam
  // (0) instead, so SPI_GETMOUSESPEED cannot show MouseSpeed here; it is
  // reported, not checked.
  std::printf("SPI_GETMOUSESPEED after 1227 with MouseSpeed 15: %d (before: %d)\n",
              after.mouseSpeed, before.mouseSpeed);
  RecordProperty("SpiMouseSpeedAfter1227", after.mouseSpeed);

  // The apply wrote 0 to the three acceleration values (AccelerationFlag 0);
  // it stored nothing else.
  EXPECT_TRUE(WaitFor([] { return RegistryText(kMouseKey, "MouseThreshold1") == "0"; }));
  EXPECT_EQ(RegistryText(kMouseKey, "MouseSpeed"), "0");
  EXPECT_EQ(RegistryText(kMouseKey, "MouseThreshold2"), "0");
  EXPECT_EQ(RegistryText(kMouseKey, "DoubleClickSpeed"), "430");
  EXPECT_EQ(RegistryText(kMouseKey, "MouseSensitivity"), "13");
  EXPECT_EQ(RegistryText(kMouseKey, "MouseTrails"), "5");
  EXPECT_EQ(RegistryText("Control Panel\\Desktop", "WheelScrollLines"), "6");
  EXPECT_FALSE(CustomizerLog().Received(kApplyDone)) << "1227 is not an apply of 1224";
}

// 1226: the block is copied in and nothing else happens; the next copy out
// (a CPI level event) carries the customizer's data back.
TEST_F(SharedBlock, With1226NothingIsAppliedButTheNextCopyCarriesTheNewBlock) {
  ASSERT_NO_FATAL_FAILURE(StartAll(false));
  PointerRegistry registry = QuietPointerRegistry();
  registry.mouseSpeed = "1";
  registry.threshold1 = "6";
  registry.threshold2 = "10";
  ASSERT_TRUE(SetPointerRegistry(registry));

  Bytes block;
  ASSERT_TRUE(Section(&block));
  PutInt32(block, Record(3) + kDbleClickSpeed, 888);
  PutInt32(block, Record(3) + kScrollWheelSpeed, 12);
  PutInt32(block, Record(3) + kAccelerationFlag, 0);
  PutText(block, Record(4) + kProFileName, kProFileNameSize, "From the customizer");
  PutInt32(block, Record(1) + kCpiLevel_X, 77);
  PutInt32(block, kMouseType, 9);
  ASSERT_TRUE(customizer_.WriteBlock(block, kReloadSettings));

  Sleep(1000);
  const SystemPointer system = QuerySystemPointer(folder);
  ASSERT_TRUE(system.read) << system.text;
  EXPECT_EQ(system.doubleClickTime, 430) << "1226 applies nothing";
  EXPECT_EQ(system.wheelScrollLines, 6);
  EXPECT_EQ(RegistryText(kMouseKey, "MouseSpeed"), "1");
  EXPECT_EQ(RegistryText(kMouseKey, "MouseThreshold1"), "6");

  // Overwrite the section with the block as loaded: what the CPI event's
  // copy brings back can then only come from the monitor's own block.
  ASSERT_TRUE(customizer_.WriteBlock(loaded_, 0));
  ASSERT_EQ(Vmousectl("event 0x0700 5"), 0u);
  Bytes section;
  EXPECT_TRUE(WaitForSection([](const Bytes& b) { return GetInt32(b, Record(3) + kCpiStep) == 4; },
                             &section))
      << "the CPI event was not copied to the section";
  PutInt32(block, Record(3) + kCpiStep, 4);
  EXPECT_TRUE(BlocksEqual(block, section));
  EXPECT_TRUE(WaitFor([&] { return CustomizerLog().Received(kMouseChanged); }));
}

// A held lock holds up the monitor's copy: the profile switch's write of the
// section, and with it the 1255 and the command to the mouse, wait for the
// release.
TEST_F(SharedBlock, AHeldLockDelaysTheMonitorsCopyUntilItIsReleased) {
  ASSERT_NO_FATAL_FAILURE(StartAll(true));
  const std::size_t writesBefore = folder.MouseLog().Writes().size();
  ASSERT_TRUE(customizer_.HoldLock());

  ASSERT_EQ(Vmousectl("event 0x7000 2"), 0u);
  EXPECT_TRUE(WaitFor([&] { return !MonitorAnswers(200); }))
      << "the window thread should be waiting for the lock";
  Sleep(1000);
  EXPECT_FALSE(MonitorAnswers(200));
  EXPECT_FALSE(CustomizerLog().Received(kProfileChanged)) << CustomizerLog().Text();
  Bytes peek;
  std::string error;
  ASSERT_TRUE(PeekSharedSection(&peek, &error)) << error;
  EXPECT_EQ(GetInt32(peek, kCurrentProfile), 3) << "the section changed while the lock was held";
  EXPECT_EQ(folder.MouseLog().Writes().size(), writesBefore) << folder.MouseLog().Text();

  const DWORD released = GetTickCount();
  ASSERT_TRUE(customizer_.ReleaseLock());
  ASSERT_TRUE(WaitFor([&] { return CustomizerLog().Received(kProfileChanged); }))
      << CustomizerLog().Text();
  EXPECT_GE(CustomizerLog().Messages(kProfileChanged).front().ms, released);
  ASSERT_TRUE(WaitForSectionReading()) << CustomizerLog().Text();
  const std::vector<SectionReading> readings =
      SectionReadings(CustomizerLog().Text(), kProfileChanged);
  ASSERT_FALSE(readings.empty());
  EXPECT_EQ(readings[0].currentProfile, 1);
  EXPECT_TRUE(MonitorAnswers(kBoundMs));
  EXPECT_TRUE(WaitFor([&] {
    return folder.MouseLog().FindWrite("SetFeature", DeviceCommand(2, 2, 0)) >= 0;
  })) << folder.MouseLog().Text();
}

// 1226 while the customizer holds the lock; the
// monitor's window thread waits until the release, then copies.
TEST_F(SharedBlock, Message1226WhileTheCustomizerHoldsTheLockWaitsForTheRelease) {
  ASSERT_NO_FATAL_FAILURE(StartAll(false));
  ASSERT_TRUE(customizer_.HoldLock());
  Bytes name(kProFileNameSize, 0);
  const std::string held = "Written under the held lock";
  std::copy(held.begin(), held.end(), name.begin());
  ASSERT_TRUE(customizer_.WriteBytes(Record(0) + kProFileName, name, kReloadSettings));

  EXPECT_TRUE(WaitFor([&] { return !MonitorAnswers(200); }))
      << "the window thread should be waiting for the lock";
  Sleep(500);
  EXPECT_FALSE(MonitorAnswers(200));
  ASSERT_TRUE(customizer_.ReleaseLock());
  EXPECT_TRUE(MonitorAnswers(kBoundMs)) << "the monitor did not go on after the release";

  ASSERT_TRUE(customizer_.WriteBlock(loaded_, 0));
  ASSERT_EQ(Vmousectl("event 0x0700 2"), 0u);
  Bytes section;
  EXPECT_TRUE(WaitForSection([](const Bytes& b) { return GetInt32(b, Record(3) + kCpiStep) == 1; },
                             &section));
  Bytes expected = loaded_;
  PutText(expected, Record(0) + kProFileName, kProFileNameSize, held);
  PutInt32(expected, Record(3) + kCpiStep, 1);
  EXPECT_TRUE(BlocksEqual(expected, section)) << "the block copied in after the release";
}

// A customizer that ends while holding the lock leaves it abandoned: the
// monitor's next copy still happens (the implementer's choice for a write),
// the monitor does not keep the lock, and it still answers and closes.
TEST_F(SharedBlock, ACustomizerThatEndsHoldingTheLockDoesNotHangTheMonitor) {
  ASSERT_NO_FATAL_FAILURE(StartAll(false));
  ASSERT_TRUE(customizer_.ExitHoldingLock());
  ASSERT_TRUE(customizer_.Process().WaitForExit(kBoundMs));
  EXPECT_EQ(customizer_.Process().ExitCode(), 3u);

  // Nothing may touch the mutex before the monitor does: the first wait
  // after the owner's end is the one that reports it abandoned.
  ASSERT_EQ(Vmousectl("event 0x0700 6"), 0u);
  Bytes peek;
  std::string error;
  EXPECT_TRUE(WaitFor([&] {
    return PeekSharedSection(&peek, &error) && GetInt32(peek, Record(3) + kCpiStep) == 5;
  })) << "the CPI event was not copied to the section";
  EXPECT_TRUE(MonitorAnswers(kBoundMs));
  EXPECT_EQ(ProbeSharedMutex(2000), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the monitor kept the lock, or left it abandoned";
  Bytes expected = loaded_;
  PutInt32(expected, Record(3) + kCpiStep, 5);
  EXPECT_TRUE(BlocksEqual(expected, peek));

  const ULONGLONG closing = GetTickCount64();
  EXPECT_TRUE(CloseMonitor(*monitor_, kBoundMs)) << "WM_CLOSE did not end the monitor";
  std::printf("the monitor ended %llu ms after WM_CLOSE\n", GetTickCount64() - closing);
}

}  // namespace
}  // namespace e2e
