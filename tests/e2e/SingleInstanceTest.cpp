// One monitor at a time: a second start ends by itself, and a start argument
// beginning with "1" makes the running monitor open the customizer.
#include "MonitorTest.h"

namespace e2e {
namespace {

// How long a test waits for something that must not happen.
constexpr DWORD kQuietMs = 1500;

struct SecondStartCase {
  const char* name;
  const char* arguments;
  bool opensCustomizer;
};

const SecondStartCase kSecondStarts[] = {
    {"NoArgument", "", false}, {"One", "1", true},  {"OneTwo", "12", true},
    {"OneLetter", "1x", true}, {"Two", "2", false}, {"LetterOne", "x1", false},
};

void PrintTo(const SecondStartCase& c, std::ostream* out) { *out << c.name; }

class SecondStart : public MonitorTest, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, EndsByItselfAndLeavesTheFirstMonitorRunning) {
  ChildProcess& first = StartMonitor();
  HWND window = WaitForMonitorWindow(first);
  ASSERT_NE(window, nullptr);

  ChildProcess& second = StartMonitor(GetParam().arguments);
  ASSERT_TRUE(second.WaitForExit(kBoundMs)) << "the second monitor is still running";
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(FindWindowOfProcess(kMonitorTitle, first.Id()), window);

  if (GetParam().opensCustomizer) {
    EXPECT_TRUE(WaitForCompanionStart(kCustomizer)) << "the customizer was not opened";
    EXPECT_TRUE(WaitFor([] { return FindWindowA(nullptr, kCustomizer.title) != nullptr; }));
  } else {
    Sleep(kQuietMs);
    EXPECT_FALSE(folder.LogOf(kCustomizer).Started()) << "the customizer was opened";
  }
}

INSTANTIATE_TEST_SUITE_P(, SecondStart, ::testing::ValuesIn(kSecondStarts),
                         [](const ::testing::TestParamInfo<SecondStartCase>& info) {
                           return info.param.name;
                         });

struct FirstStartCase {
  const char* name;
  bool mousePresent;
  bool opensCustomizer;
};

const FirstStartCase kFirstStartsWithOne[] = {
    {"MousePresent", true, true},
    {"MouseAbsent", false, false},
};

void PrintTo(const FirstStartCase& c, std::ostream* out) { *out << c.name; }

class FirstStartWithOne : public MonitorTest,
                          public ::testing::WithParamInterface<FirstStartCase> {};

// The customizer opens at start-up only when the mouse is there.
TEST_P(FirstStartWithOne, OpensTheCustomizerOnlyWithTheMouse) {
  folder.SetMousePresent(GetParam().mousePresent);
  ChildProcess& monitor = StartMonitor("1");
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  // The OSD program is started after the customizer would have been.
  ASSERT_TRUE(WaitForCompanionStart(kOsdProgram));
  if (GetParam().opensCustomizer) {
    EXPECT_TRUE(WaitForCompanionStart(kCustomizer));
  } else {
    Sleep(kQuietMs);
    EXPECT_FALSE(folder.LogOf(kCustomizer).Started());
  }
}

INSTANTIATE_TEST_SUITE_P(, FirstStartWithOne, ::testing::ValuesIn(kFirstStartsWithOne),
                         [](const ::testing::TestParamInfo<FirstStartCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
