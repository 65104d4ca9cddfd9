// What the monitor tells the OSD program beyond the device notices: the
// macro of a pressed button, texts sent to the monitor with WM_COPYDATA; and
// the close of every companion window when the monitor ends.
#include <string>

#include "RunningMonitorTest.h"

namespace e2e {
namespace {

class Companions : public RunningMonitorTest {};

struct ButtonPressCase {
  const char* event;
  bool announced;
  int number;  // of the announcement: [MacroOSD] Number
  const char* macroName;
};

// Profile 0: buttons 3, 14 and 15 carry macros (records 2, 13 and 14);
// button 5 (record 4) has no function although its record is named.
std::string MacroProfile() {
  return "[Setting]\r\nMacroKeyInfo2=" + ButtonRecordValue(2, 16, "Rapid Fire") +
         "\r\nMacroKeyInfo4=" + ButtonRecordValue(4, 0, "Not A Macro") +
         "\r\nMacroKeyInfo13=" + ButtonRecordValue(13, 16, "Thirteen") +
         "\r\nMacroKeyInfo14=" + ButtonRecordValue(14, 16, "Fourteen") + "\r\n";
}

const ButtonPressCase kButtonPresses[] = {
    {"event 0x4000 3", true, 2, "Rapid Fire"},
    {"event 0x4000 0x0103", false, 0, ""},  // its release
    {"event 0x4000 5", false, 0, ""},
    {"event 0x4000 14", true, 3, "Thirteen"},  // record 13 is announced as 3
    {"event 0x4000 15", true, 4, "Fourteen"},  // record 14 as 4
};

std::string MacroAnnouncement(int number, const std::string& macroName) {
  return "Number=" + std::to_string(number) + " MacroName=" + macroName;
}

// The OSD window is a probe in the test that reads [MacroOSD] the moment the
// notice arrives: the announcement must be written before the notice.
TEST_F(Companions, MacroButtonPressWritesItsAnnouncementBeforeTheOsdNotice) {
  OsdSettings osd;
  osd.showMacro = 1;
  WriteConfigWithOsd(osd);
  folder.WriteProfile(0, MacroProfile());
  std::unique_ptr<OsdProbeWindow> probe = ReplaceOsdProgram([this] {
    return MacroAnnouncement(folder.ConfigInt("MacroOSD", "Number", -1),
                             folder.ConfigString("MacroOSD", "MacroName"));
  });
  ASSERT_TRUE(probe->Created());
  ASSERT_NE(LaunchMonitor(true), nullptr);

  // Events are handled in order: a notice that a row must not cause would
  // take the place of the next row's.
  std::size_t announced = 0;
  for (const ButtonPressCase& press : kButtonPresses) {
    SCOPED_TRACE(press.event);
    ASSERT_EQ(Vmousectl(press.event), 0u);
    if (!press.announced) continue;
    ++announced;
    const std::vector<OsdProbeWindow::Notice> notices =
        WaitForNotices(*probe, kOsdNotice, kMacroNotice, announced);
    ASSERT_EQ(notices.size(), announced);
    EXPECT_EQ(notices.back().snapshot, MacroAnnouncement(press.number, press.macroName))
        << "config.ini as the notice arrived";
    EXPECT_EQ(notices.back().lParam, 0);
  }
  Sleep(kQuietMs);
  EXPECT_EQ(probe->Received(kOsdNotice, kMacroNotice).size(), announced);
}

struct CopyDataCase {
  const char* name;
  DWORD size;
  std::string text;  // from byte 1 on
  bool mousePresent;
  std::string written;  // [OSDData] Message afterwards
  bool announced;
};

const std::string kEarlierText = "Earlier";

const CopyDataCase kCopyData[] = {
    {"HelloWithTheMouse", 151, "Hello", true, "Hello", true},
    {"TextWithoutAZeroEndsAfterByte150", 151, std::string(150, 'A'), true, std::string(150, 'A'),
     true},
    {"SizeNot151", 150, "Hello", true, kEarlierText, false},
    {"HelloWithoutTheMouse", 151, "Hello", false, "Hello", false},
};

void PrintTo(const CopyDataCase& c, std::ostream* out) { *out << c.name; }

class CopyData : public RunningMonitorTest, public ::testing::WithParamInterface<CopyDataCase> {};

TEST_P(CopyData, WritesTheTextAndTellsTheOsdOnlyWithTheMouse) {
  const CopyDataCase& c = GetParam();
  folder.WriteConfig("[Setting]\r\nCurrentProfile=0\r\n[OSDData]\r\nMessage=" + kEarlierText +
                     "\r\n");
  std::unique_ptr<OsdProbeWindow> probe =
      ReplaceOsdProgram([this] { return folder.ConfigString("OSDData", "Message"); });
  ASSERT_TRUE(probe->Created());
  HWND window = LaunchMonitor(c.mousePresent);
  ASSERT_NE(window, nullptr);

  std::string data(c.size, '\0');
  data[0] = '\x7F';  // byte 0 is not part of the text
  data.replace(1, c.text.size(), c.text);
  COPYDATASTRUCT copy = {};
  copy.cbData = c.size;
  copy.lpData = &data[0];
  DWORD_PTR result = 0;
  ASSERT_NE(SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                SMTO_NORMAL, kBoundMs, &result),
            0)
      << "the monitor did not answer";
  EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE));

  if (c.announced) {
    const std::vector<OsdProbeWindow::Notice> notices =
        WaitForNotices(*probe, kOsdNotice, kTextNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].snapshot, c.written) << "config.ini as the notice arrived";
    EXPECT_EQ(notices[0].lParam, 0);
  } else {
    // Anything the monitor posts it has posted before answering.
    Sleep(kQuietMs);
    EXPECT_TRUE(probe->Received(kOsdNotice, kTextNotice).empty());
  }
  EXPECT_EQ(folder.ConfigString("OSDData", "Message"), c.written);
}

INSTANTIATE_TEST_SUITE_P(, CopyData, ::testing::ValuesIn(kCopyData),
                         [](const ::testing::TestParamInfo<CopyDataCase>& info) {
                           return info.param.name;
                         });

TEST_F(Companions, ClosingTheMonitorClosesTheCustomizerAndEveryCompanion) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  ASSERT_TRUE(StartCustomizer());
  for (const Companion& companion : kStartedCompanions) {
    ASSERT_TRUE(WaitForCompanionStart(companion)) << companion.program;
  }

  ASSERT_TRUE(CloseMonitor(monitor)) << "the monitor did not end on WM_CLOSE";
  const Companion closed[] = {kCustomizer, kOsdProgram, kCpuApplet, kMailApplet};
  for (const Companion& companion : closed) {
    EXPECT_EQ(WaitForMessages(companion, WM_CLOSE, 0).size(), 1u) << companion.program << "\n"
                                                                  << folder.LogOf(companion).Text();
    EXPECT_TRUE(WaitFor([&] { return FindWindowA(nullptr, companion.title) == nullptr; }))
        << companion.program << " is still running";
  }
}

}  // namespace
}  // namespace e2e
