// Device events injected through the virtual mouse, and the customizer's
// apply notice: what the monitor writes to config.ini, opens and closes in
// the driver library, and tells the customizer and the OSD program.
#include <iterator>

#include "RunningMonitorTest.h"
#include "SharedBlockReader.h"

namespace e2e {
namespace {

// The count is also the index of the next call to be logged. Taken before an injection, it lets
// the searches skip what start-up already logged.
int CallCount(const ProgramFolder& folder) {
  return static_cast<int>(folder.MouseLog().Calls().size());
}

struct RemovalCase {
  const char* name;
  bool mousePresentAtStart;
};

// The second case shows that a removal closes everything even when there was no mouse to begin
// with.
const RemovalCase kRemovals[] = {{"WhileConnected", true}, {"MouseNeverFound", false}};

// GoogleTest finds this overload by name and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const RemovalCase& c, std::ostream* out) { *out << c.name; }

class Removal : public RunningMonitorTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, RecordsTheMouseAbsentClosesTheDevicesAndTheCustomizer) {
  const bool present = GetParam().mousePresentAtStart;
  ASSERT_NE(LaunchMonitor(present), nullptr);
  ASSERT_TRUE(StartCustomizer());
  // A value that only the removal's own write replaces.
  WritePrivateProfileStringA("Setting", "Device", "7", folder.File("config.ini").c_str());
  const int before = CallCount(folder);

  ASSERT_EQ(Vmousectl("remove"), 0u);
  EXPECT_EQ(WaitForMessages(kCustomizer, WM_CLOSE, 0).size(), 1u)
      << folder.LogOf(kCustomizer).Text();
  EXPECT_TRUE(WaitFor([] { return FindWindowA(nullptr, kCustomizer.title) == nullptr; }))
      << "the customizer is still running";
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; }))
      << "Device is " << folder.ConfigInt("Setting", "Device", -1);

  const VirtualMouseLog log = folder.MouseLog();
  // Both closes are searched from this entry on, so an earlier close could not satisfy the checks.
  const int removed = log.Find("Inject", before);
  ASSERT_GE(removed, 0) << log.Text();
  const int featureClosed = log.Find("Close_FeatureDevice", removed);
  EXPECT_GE(featureClosed, 0) << log.Text();
  // A close that is not found gives -1, so this fails on a missing call as well as on the wrong
  // order.
  EXPECT_GT(log.Find("Close_ReportDevice", removed), featureClosed) << log.Text();
  EXPECT_EQ(log.Find("Close_DevMonitor"), -1) << "the device monitor must stay open for arrivals";
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(, Removal, ::testing::ValuesIn(kRemovals),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                           return info.param.name;
                         });

class DeviceEvents : public RunningMonitorTest {};

TEST_F(DeviceEvents, FirstArrivalAfterAStartWithoutTheMouseOpensItAfterASecondAndUploads) {
  ASSERT_NE(LaunchMonitor(false), nullptr);
  const int before = CallCount(folder);

  ASSERT_EQ(Vmousectl("arrive"), 0u);
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }));
  // The index of the upload's first command: its end is searched from here, and the report device
  // must have been opened before it.
  const int started = WaitForCommand(kUploadStartCommand, before);
  ASSERT_GE(started, 0) << "no upload\n" << folder.MouseLog().Text();
  EXPECT_GE(WaitForCommand(ActiveProfileCommand(0), started, 15000), 0) << "the upload did not end";

  const VirtualMouseLog log = folder.MouseLog();
  const int arrived = log.Find("Inject", before);
  const int featureOpened = log.Find("Open_FeatureDevice", arrived);
  ASSERT_GE(featureOpened, 0) << log.Text();
  const int reportOpened = log.Find("Open_ReportDevice", featureOpened);
  ASSERT_GT(reportOpened, featureOpened) << log.Text();
  EXPECT_EQ(log.Calls()[reportOpened].arguments, std::vector<std::string>{"1"});
  EXPECT_LT(reportOpened, started);
  const unsigned long delay = log.Calls()[featureOpened].ms - log.Calls()[arrived].ms;
  // Just under a second, to allow for timer rounding: with the arrival logged at 5000, the open
  // must come from 5980 to 7000.
  EXPECT_GE(delay, 980u) << log.Text();
  EXPECT_LE(delay, 2000u) << log.Text();
}

TEST_F(DeviceEvents, ArrivalWhileConnectedIsIgnoredWithoutWaiting) {
  ASSERT_NE(LaunchMonitor(true), nullptr);
  // Commands of the first upload logged after the count below would look like an answer to the
  // arrival, so it has to be over first.
  ASSERT_GE(WaitForCommand(ActiveProfileCommand(0), 0, 15000), 0) << "the first upload did not end";
  ASSERT_TRUE(StartCustomizer());
  const int before = CallCount(folder);

  ASSERT_EQ(Vmousectl("arrive"), 0u);
  // A profile switch behind it: its notice and its command to the mouse come
  // once the monitor has handled the arrival, and after any upload it queued.
  ASSERT_EQ(Vmousectl("event 0x7000 1"), 0u);
  const std::vector<ReceivedMessage> switched = WaitForMessages(kCustomizer, kProfileChanged, 0);
  ASSERT_EQ(switched.size(), 1u);
  ASSERT_GE(WaitForCommand(ActiveProfileCommand(0), before), 0) << folder.MouseLog().Text();

  const VirtualMouseLog log = folder.MouseLog();
  const int arrived = log.Find("Inject", before);
  ASSERT_GE(arrived, 0) << log.Text();
  // The switch is handled behind the arrival, so an arrival that took its usual one-second wait
  // would push this notice past the bound.
  EXPECT_LT(switched[0].ms - log.Calls()[arrived].ms, 1000u) << "the monitor waited";
  EXPECT_EQ(log.Find("Open_FeatureDevice", arrived), -1) << log.Text();
  EXPECT_EQ(log.FindWrite("SetFeature", kUploadStartCommand, arrived), -1)
      << "an upload was queued\n"
      << log.Text();
  EXPECT_EQ(folder.ConfigInt("Setting", "Device", -1), 1);
}

struct ApplyCase {
  const char* name;
  bool mousePresent;
};

const ApplyCase kApplies[] = {{"MousePresent", true}, {"MouseAbsent", false}};

void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class Apply : public RunningMonitorTest, public ::testing::WithParamInterface<ApplyCase> {};

// The customizer's 1224: the OSD settings are read again and passed on, and
// the customizer hears 1256 once the upload is done, or at once when there is
// no mouse to upload to.
TEST_P(Apply, ReloadsTheOsdSettingsAndAnswersTheCustomizerWhenDone) {
  const bool present = GetParam().mousePresent;
  WriteConfigWithOsd(OsdSettings{});
  HWND window = LaunchMonitor(present);
  ASSERT_NE(window, nullptr);
  if (present) {
    // Otherwise the rest of the first upload would fall behind the count taken below and its end
    // could pass for that of the applied one.
    ASSERT_GE(WaitForCommand(ActiveProfileCommand(0), 0, 15000), 0)
        << "the first upload did not end";
  }
  ASSERT_TRUE(StartCustomizer());
  // The OSD program has to be running before the notice is posted, or it could not receive the
  // changed settings.
  ASSERT_TRUE(WaitForCompanionStart(kOsdProgram));
  // The customizer changed the OSD settings before its notice; only the low
  // 16 bits of each value travel.
  OsdSettings changed;
  changed.valueHigh = 0x00010203;
  changed.valueLow = 0x00050607;
  // Written straight to the file, past the monitor, which learns of it only by reading the
  // settings again.
  WritePrivateProfileStringA("OSDSetting", "config", OsdSettingsValue(changed).c_str(),
                             folder.File("config.ini").c_str());
  const int before = CallCount(folder);

  const DWORD posted = GetTickCount();
  ASSERT_TRUE(PostMessageA(window, kApplyAllSettings, 0, 0));
  const std::vector<ReceivedMessage> done = WaitForMessages(kCustomizer, kApplyDone, 0);
  ASSERT_EQ(done.size(), 1u) << folder.LogOf(kCustomizer).Text();
  const std::vector<ReceivedMessage> told = WaitForMessages(kOsdProgram, kOsdSettingsChanged, 0);
  ASSERT_EQ(told.size(), 1u) << folder.LogOf(kOsdProgram).Text();
  // The low half of valueHigh, 0x0203, is the upper word and that of valueLow, 0x0607, the lower;
  // the 0x0001 and 0x0005 above them must be gone.
  EXPECT_EQ(told[0].lParam, 0x02030607u);

  const VirtualMouseLog log = folder.MouseLog();
  if (present) {
    const int started = log.FindWrite("SetFeature", kUploadStartCommand, before);
    ASSERT_GE(started, 0) << "no upload\n" << log.Text();
    const int ended = log.FindWrite("SetFeature", ActiveProfileCommand(0), started);
    ASSERT_GE(ended, 0) << log.Text();
    // Equal times pass, since both events can fall into the same millisecond.
    EXPECT_GE(done[0].ms, log.Calls()[ended].ms) << "1256 came before the upload ended";
  } else {
    EXPECT_LT(done[0].ms - posted, 1000u);
    // The whole log is checked, not just the part after the notice: without a mouse nothing may
    // have been written since start-up either.
    EXPECT_TRUE(log.Writes().empty()) << log.Text();
  }
}

INSTANTIATE_TEST_SUITE_P(, Apply, ::testing::ValuesIn(kApplies),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) {
                           return info.param.name;
                         });

// The event's argument counts profiles from 1, while profile counts from 0, as the shared section
// does.
struct ProfileEventCase {
  const char* name;
  const char* event;
  int profile;
  std::int32_t showProfileOsd;
};

// Argument 3 makes profile 2 current and argument 2 profile 1. The last case repeats the first
// event with a setting of 2, as only exactly 1 turns the notice on.
const ProfileEventCase kProfileEvents[] = {
    {"ArgumentThree", "event 0x7000 3", 2, 1},
    {"LowByteOfTheClassIgnored", "event 0x7003 2", 1, 1},
    {"ProfileOsdNotOne", "event 0x7000 3", 2, 2},
};

void PrintTo(const ProfileEventCase& c, std::ostream* out) { *out << c.name; }

class ProfileEvent : public RunningMonitorTest,
                     public ::testing::WithParamInterface<ProfileEventCase> {};

TEST_P(ProfileEvent, MakesTheProfileCurrentAndTellsTheMouseTheCustomizerAndTheOsd) {
  const ProfileEventCase& c = GetParam();
  OsdSettings osd;
  osd.showProfile = c.showProfileOsd;
  WriteConfigWithOsd(osd);
  ASSERT_NE(LaunchMonitor(true), nullptr);
  ASSERT_TRUE(StartCustomizer());
  ASSERT_TRUE(WaitForCompanionStart(kOsdProgram));
  const int before = CallCount(folder);

  ASSERT_EQ(Vmousectl(c.event), 0u);
  EXPECT_EQ(WaitForMessages(kCustomizer, kProfileChanged, 0).size(), 1u)
      << folder.LogOf(kCustomizer).Text();
  // Read only after the customizer was notified: by then the section must already hold the new
  // profile, since that is where the customizer would look.
  EXPECT_EQ(ReadSharedInt32(kCurrentProfileOffset), c.profile);
  // The start-up upload was not waited for, so this command may have to come behind it; the longer
  // bound leaves time for that.
  const int told = WaitForCommand(ActiveProfileCommand(c.profile), before, 15000);
  ASSERT_GE(told, 0) << "the mouse was not told\n" << folder.MouseLog().Text();
  const unsigned long toldMs = folder.MouseLog().Calls()[told].ms;

  // The profile travels in the high word: profile 2 gives 0x00020000.
  const unsigned long lParam = static_cast<unsigned long>(c.profile) << 16;
  if (c.showProfileOsd == 1) {
    // One notice from the switch itself, one 200 ms after the mouse was told.
    const std::vector<ReceivedMessage> notices =
        WaitForMessages(kOsdProgram, kOsdNotice, kProfileNotice, 2);
    ASSERT_EQ(notices.size(), 2u) << folder.LogOf(kOsdProgram).Text();
    EXPECT_EQ(notices[0].lParam, lParam);
    EXPECT_EQ(notices[1].lParam, lParam);
    // The delay is 200 ms, less 10 for timing: with the mouse told at 4000, the second notice may
    // come from 4190 on.
    EXPECT_GE(notices[1].ms, toldMs + 190) << "the second notice did not wait for the mouse";
  } else {
    // Outlasts the delay of the second notice as well, so neither of the two could still be on its
    // way when the log is read.
    Sleep(200 + kQuietMs);
    EXPECT_TRUE(folder.LogOf(kOsdProgram).Messages(kOsdNotice).empty())
        << folder.LogOf(kOsdProgram).Text();
  }
  // The switch lives in the shared section only; the file keeps the profile it had at the start.
  EXPECT_EQ(folder.ConfigInt("Setting", "CurrentProfile", -1), 0) << "config.ini was written";
}

INSTANTIATE_TEST_SUITE_P(, ProfileEvent, ::testing::ValuesIn(kProfileEvents),
                         [](const ::testing::TestParamInfo<ProfileEventCase>& info) {
                           return info.param.name;
                         });

struct CpiEventCase {
  const char* event;
  std::int32_t cpiStep;
  const char* notice;
};

// Profile 0's first three levels are 9, 11 and 20; the CPI shown is the
// level times 90.
constexpr char kCpiProfile[] =
    "[Setting]\r\nCpiStep=0\r\nCpiLevel_X0=9\r\nCpiLevel_X1=11\r\nCpiLevel_X2=20\r\n";

// Argument 3 selects step 2, whose level 20 gives 20 * 90 = 1800; argument 1 selects step 0 with 9
// * 90 = 810, and argument 2 step 1 with 11 * 90 = 990.
const CpiEventCase kCpiEvents[] = {
    {"event 0x0700 3", 2, "CPI: 1800"},
    {"event 0x0700 1", 0, "CPI: 810"},
    {"event 0x0703 2", 1, "CPI: 990"},  // the low byte of the class is free
};

// The OSD window is a probe in the test that reads config.ini the moment the
// notice arrives, so the text must be there before the notice is posted.
TEST_F(DeviceEvents, CpiLevelChangeWritesItsTextBeforeTheOsdNotice) {
  OsdSettings osd;
  osd.showCpi = 1;
  WriteConfigWithOsd(osd);
  folder.WriteProfile(0, kCpiProfile);
  // The callback runs as a notice arrives and its result is kept as that notice's snapshot.
  // Reading the file later, from the test, could not show which of the two came first.
  std::unique_ptr<OsdProbeWindow> probe =
      ReplaceOsdProgram([this] { return folder.ConfigString("OSDData", "Message"); });
  ASSERT_TRUE(probe->Created());
  ASSERT_NE(LaunchMonitor(true), nullptr);
  ASSERT_TRUE(StartCustomizer());

  for (std::size_t i = 0; i < std::size(kCpiEvents); ++i) {
    const CpiEventCase& c = kCpiEvents[i];
    SCOPED_TRACE(c.event);
    ASSERT_EQ(Vmousectl(c.event), 0u);
    // The probe keeps the notices of earlier rounds, so round i waits for i + 1 in all and looks
    // at the one with index i.
    const std::vector<OsdProbeWindow::Notice> notices =
        WaitForNotices(*probe, kOsdNotice, kTextNotice, i + 1);
    ASSERT_EQ(notices.size(), i + 1);
    EXPECT_EQ(notices[i].snapshot, c.notice) << "config.ini as the notice arrived";
    EXPECT_EQ(notices[i].lParam, 0);
    // The customizer's log adds up in the same way: one more message per event, whatever the OSD
    // was told.
    EXPECT_EQ(WaitForMessages(kCustomizer, kMouseChanged, 0, i + 1).size(), i + 1);
    EXPECT_EQ(ReadSharedInt32(CpiStepOffset(0)), c.cpiStep);
  }
}

TEST_F(DeviceEvents, CpiLevelChangeWithTheCpiOsdNotOneWritesNoText) {
  OsdSettings osd;
  osd.showCpi = 2;
  WriteConfigWithOsd(osd);
  folder.WriteProfile(0, kCpiProfile);
  std::unique_ptr<OsdProbeWindow> probe = ReplaceOsdProgram([] { return std::string(); });
  ASSERT_TRUE(probe->Created());
  ASSERT_NE(LaunchMonitor(true), nullptr);
  ASSERT_TRUE(StartCustomizer());

  ASSERT_EQ(Vmousectl("event 0x0700 3"), 0u);
  // This message shows that the monitor has handled the event; only then does the quiet time below
  // prove that no notice follows.
  EXPECT_EQ(WaitForMessages(kCustomizer, kMouseChanged, 0).size(), 1u);
  Sleep(kQuietMs);
  EXPECT_TRUE(probe->Received(kOsdNotice, kTextNotice).empty());
  EXPECT_EQ(folder.ConfigString("OSDData", "Message"), "");
  // Argument 3 still selects step 2: the setting holds back the text and the notice, not the
  // change of level.
  EXPECT_EQ(ReadSharedInt32(CpiStepOffset(0)), 2);
}

}  // namespace
}  // namespace e2e
