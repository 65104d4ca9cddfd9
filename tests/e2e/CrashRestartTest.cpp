// A monitor that crashes, on any thread that runs driver library code: what
// a macro held comes up, a minidump is left in the user's crash folder, and
// a fresh monitor takes over within seconds, with its window, its tray icon
// and a complete upload. At most three restarts within ten minutes; none for
// a crash during shutdown.
#include <windows.h>

#include <fstream>
#include <iostream>

#include "CrashFolder.h"
#include "CustomizerStandIn.h"
#include "ExpectedUpload.h"
#include "InputCodes.h"
#include "InputTest.h"
#include "SharedSection.h"
#include "TrayIconQuery.h"

namespace e2e {
namespace input {
namespace {

constexpr uint8_t kLeftControl = 0xE0;
// A mouse code with neither press nor release only waits.
constexpr ActionKind kWaitOnly = static_cast<ActionKind>(3);
constexpr uint16_t kLongWaitMs = 30000;
// From the end of the crashed process.
constexpr DWORD kTakeOverBoundMs = 5000;
// The response before the end: the dump takes seconds under Wine, and
// removing the tray icon up to two when the window thread crashed.
constexpr DWORD kCrashResponseBoundMs = 15000;
constexpr std::uint64_t kRestartWindowSeconds = 600;

// A way to crash the monitor: the fault of the virtual mouse, and the
// command that then makes the library run into it (none: it faults at once).
struct CrashWay {
  const char* thread;
  const char* fault;
  const char* trigger;
};
// A profile switch makes SettingsThread write to the mouse.
const CrashWay kSettingsThread{"SettingsThread, inside a write", "crash", "event 0x7000 1"};
const CrashWay kLibraryThread{"the library's own thread, reporting an event", "crash-event",
                              "event 0x7000 1"};
const CrashWay kWindowThread{"the window thread, in library code", "crash-window", nullptr};

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

class CrashRestart : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    EmptyCrashFolder();
  }

  void TearDown() override {
    if (HasFailure()) std::cout << "restarts.txt:\n" << RestartRecord() << std::endl;
    InputTest::TearDown();
    EmptyCrashFolder();
  }

  void StartTheMonitor() {
    ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText().Button(
        kMacroButton, MacroButton(kMacroButton, 1,
                                  {{kLeftControl, kPress, 20},
                                   {kKeyA, kPress, 20},
                                   {kLeftButton, kWaitOnly, kLongWaitMs},
                                   {kKeyB, kPress, 20}}))}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheUpload());
  }

  // Button 3's macro holds Ctrl and A through a long wait; once the target
  // has both down.
  void HoldCtrlAndA() {
    if (target == nullptr) {
      ASSERT_NO_FATAL_FAILURE(StartTarget());
    }
    const std::size_t seen = target->Messages(IsInput).size();
    ASSERT_NO_FATAL_FAILURE(DeviceEvent(kButtonEvent, kMacroButton));
    const std::vector<TargetMessage> held = target->NewMessagesOnceSettled(seen, 2, IsInput);
    ASSERT_TRUE(MessagesAre(held, {KeyDown(kVkControl, kScanControl), KeyDown(kVkA, kScanA)}));
  }

  // Crashes the monitor of monitorWindow the given way; returns once its
  // process has ended.
  void Crash(const CrashWay& way) {
    crashedId = ProcessOf(monitorWindow);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, crashedId);
    ASSERT_NE(process, nullptr);
    const int callsBefore = static_cast<int>(folder.MouseLog().Calls().size());
    writesBefore = folder.MouseLog().Writes().size();
    inputBefore = target != nullptr ? target->Messages(IsInput).size() : 0;
    ASSERT_EQ(Vmousectl(std::string("fault ") + way.fault), 0u);
    if (way.trigger != nullptr) {
      ASSERT_EQ(Vmousectl(way.trigger), 0u);
    }
    const DWORD ended = WaitForSingleObject(process, kCrashResponseBoundMs);
    CloseHandle(process);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the monitor did not end after its crash";
    ASSERT_GE(folder.MouseLog().Find("Crash", callsBefore), 0) << "the library did not fault";
  }

  // The window of a monitor other than the crashed one, connected to the
  // driver, within the bound; null if there is none by then.
  HWND WaitForSuccessor(DWORD boundMs) {
    const ULONGLONG end = GetTickCount64() + boundMs;
    DWORD id = 0;
    WaitFor(
        [&] {
          HWND window = FindWindowA(nullptr, kMonitorTitle);
          id = window != nullptr ? ProcessOf(window) : 0;
          return id != 0 && id != crashedId;
        },
        boundMs);
    if (id == 0 || id == crashedId) return nullptr;
    const ULONGLONG now = GetTickCount64();
    return WaitForMonitorWindow(id, now < end ? static_cast<DWORD>(end - now) : 0);
  }

  // The whole start-up upload, byte for byte, from the write index `from`.
  void WaitForTheUpload(std::size_t from = 0) {
    Bytes block;
    std::string error;
    ASSERT_TRUE(ReadSharedSection(&block, &error)) << error;
    const std::vector<ExpectedCommand> stream = ExpectedUpload(block, true);
    const std::size_t count = WriteCount(stream);
    int start = -1;
    const DWORD bound = static_cast<DWORD>(count * 100 + 15000);
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<DriverCall> writes = folder.MouseLog().Writes();
          start = FindUploadStart(writes, from);
          return start >= 0 && writes.size() >= start + count;
        },
        bound, 100))
        << "no complete upload within " << bound << " ms";
    EXPECT_TRUE(StreamMatches(stream, folder.MouseLog().Writes(), static_cast<std::size_t>(start)));
  }

  // Asks the monitor of this window to close; true once its process ended.
  static bool EndMonitor(HWND window) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window));
    if (process == nullptr) return false;
    PostMessageA(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
  }

  // What no monitor running looks like, for a while after a crash.
  bool NoMonitorAppears(DWORD forMs) {
    return !WaitFor([] { return FindWindowA(nullptr, kMonitorTitle) != nullptr; }, forMs);
  }

  DWORD crashedId = 0;
  std::size_t writesBefore = 0;
  std::size_t inputBefore = 0;
};

TEST_F(CrashRestart, ACrashReleasesWhatAMacroHoldsLeavesADumpAndAFreshMonitorTakesOver) {
  for (const CrashWay& way : {kSettingsThread, kLibraryThread, kWindowThread}) {
    SCOPED_TRACE(way.thread);
    EmptyCrashFolder();
    ASSERT_NO_FATAL_FAILURE(StartTheMonitor());
    ASSERT_NO_FATAL_FAILURE(HoldCtrlAndA());
    ASSERT_NO_FATAL_FAILURE(Crash(way));

    // Released by the crashed process, newest first.
    const std::vector<TargetMessage> released =
        target->NewMessagesOnceSettled(inputBefore, 2, IsInput);
    EXPECT_TRUE(MessagesAre(released, {KeyUp(kVkA, kScanA), KeyUp(kVkControl, kScanControl)}));

    const std::vector<std::string> dumps = CrashDumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("-" + std::to_string(crashedId) + ".dmp"), std::string::npos)
        << dumps[0];
    EXPECT_TRUE(IsMinidump(CrashFolder() + "\\" + dumps[0])) << dumps[0];

    HWND successor = WaitForSuccessor(kTakeOverBoundMs);
    ASSERT_NE(successor, nullptr) << "no new monitor within 5 s";
    EXPECT_TRUE(WaitFor([&] { return TrayIconShown(successor); }));
    ASSERT_NO_FATAL_FAILURE(WaitForTheUpload(writesBefore));
    EXPECT_EQ(RecordedRestarts().size(), 1u);
    EXPECT_NE(RestartRecord().find(" restarted\r\n"), std::string::npos);

    // The new monitor is served by the mouse as the old one was.
    monitorWindow = successor;
    ASSERT_NO_FATAL_FAILURE(HoldCtrlAndA());
    ASSERT_TRUE(EndMonitor(successor));
    if (HasFatalFailure()) return;
    TearDown();
    SetUp();
  }
}

TEST_F(CrashRestart, TheFourthCrashWithinTenMinutesLeavesNoMonitorAndOneAfterThemRestartsAgain) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE("crash " + std::to_string(crash));
    ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));
    monitorWindow = WaitForSuccessor(kTakeOverBoundMs);
    ASSERT_NE(monitorWindow, nullptr) << "no new monitor within 5 s";
  }
  const std::vector<std::uint64_t> restarts = RecordedRestarts();
  ASSERT_EQ(restarts.size(), 3u);

  ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));
  EXPECT_TRUE(NoMonitorAppears(3000)) << "a fourth restart";
  EXPECT_EQ(RecordedRestarts(), restarts);
  EXPECT_NE(RestartRecord().find(" not restarted: 3 restarts within 10 minutes\r\n"),
            std::string::npos);
  EXPECT_EQ(CrashDumps().size(), 4u) << "the last dump is left";

  // The record as it would be ten minutes later: the same three restarts,
  // each one a second past the window.
  std::string aged = "restarts";
  for (std::uint64_t time : restarts) aged += " " + std::to_string(time - kRestartWindowSeconds - 1);
  WriteRestartRecord(aged + "\r\n");
  monitorWindow = WaitForMonitorWindow(StartMonitor());
  ASSERT_NE(monitorWindow, nullptr);
  ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));
  monitorWindow = WaitForSuccessor(kTakeOverBoundMs);
  EXPECT_NE(monitorWindow, nullptr) << "no restart after the window";
  EXPECT_EQ(RecordedRestarts().size(), 1u);
}

// A write slowed down to 3 s is under way when WM_CLOSE comes; shutdown
// waits for SettingsThread, and the write faults at the end of its delay.
TEST_F(CrashRestart, ACrashDuringShutdownLeavesTheMonitorEnded) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  ASSERT_NO_FATAL_FAILURE(WaitForTheUpload());
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(monitorWindow));
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(Vmousectl("fault delay 3000"), 0u);
  ASSERT_EQ(Vmousectl("event 0x7000 1"), 0u);
  Sleep(500);
  PostMessageA(monitorWindow, WM_CLOSE, 0, 0);
  ASSERT_EQ(Vmousectl("fault crash"), 0u);
  const DWORD ended = WaitForSingleObject(process, kCrashResponseBoundMs);
  CloseHandle(process);
  ASSERT_EQ(ended, WAIT_OBJECT_0);

  EXPECT_GE(folder.MouseLog().Find("Crash"), 0) << "the write did not fault";
  EXPECT_EQ(CrashDumps().size(), 1u);
  EXPECT_TRUE(NoMonitorAppears(3000)) << "restarted after a crash during shutdown";
  EXPECT_NE(RestartRecord().find(" not restarted: the crash came during shutdown\r\n"),
            std::string::npos);
  EXPECT_TRUE(RecordedRestarts().empty());
}

// A key combination button held down (Ctrl+C, repeating C): the crash on
// another thread releases both, and the window thread's repeat sends nothing
// more before the process ends.
TEST_F(CrashRestart, ACrashReleasesAHeldKeyCombination) {
  constexpr int kComboButton = 4;
  constexpr unsigned kVkC = 0x43, kScanC = 0x2E;
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles(
      {ProfileText().Button(kComboButton, KeyCombinationButton(kComboButton, kKeyC, kCtrl))}));
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  ASSERT_NO_FATAL_FAILURE(DeviceEvent(kButtonEvent, kComboButton));
  const std::vector<TargetMessage> held = target->NewMessagesOnceSettled(0, 2, IsInput);
  ASSERT_TRUE(MessagesAre(held, {KeyDown(kVkControl, kScanControl), KeyDown(kVkC, kScanC)}));
  Sleep(1200);  // into the repeat
  ASSERT_NO_FATAL_FAILURE(Crash(kLibraryThread));
  const std::vector<TargetMessage> all = target->Messages(IsInput);
  ASSERT_GE(all.size(), 2u);
  EXPECT_TRUE(MessagesAre(std::vector<TargetMessage>(all.end() - 2, all.end()),
                          {KeyUp(kVkC, kScanC), KeyUp(kVkControl, kScanControl)}))
      << Describe(all);
}

// Eleven dumps of earlier crashes and a file of the user's: the new dump
// takes the place of the two oldest, the other file stays.
TEST_F(CrashRestart, OnlyTheNewestTenDumpsAreKept) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  CreateDirectoryA((CrashFolder() + "\\..").c_str(), nullptr);
  CreateDirectoryA(CrashFolder().c_str(), nullptr);
  std::vector<std::string> earlier;
  for (int day = 10; day <= 20; ++day) {
    earlier.push_back("monitor-202511" + std::to_string(day) + "-120000-7.dmp");
  }
  for (const std::string& name : earlier) {
    std::ofstream(CrashFolder() + "\\" + name) << "MDMP";
  }
  std::ofstream(CrashFolder() + "\\notes.txt") << "mine";
  ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));

  std::vector<std::string> expected(earlier.begin() + 2, earlier.end());
  const std::vector<std::string> dumps = CrashDumps();
  ASSERT_EQ(dumps.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(dumps.begin(), dumps.end() - 1), expected);
  EXPECT_NE(dumps.back().find("-" + std::to_string(crashedId) + ".dmp"), std::string::npos);
  EXPECT_TRUE(std::ifstream(CrashFolder() + "\\notes.txt").good());
}

// The customizer keeps the shared block's lock alive, which would make the
// new monitor refuse its window; it is asked to close before the restart.
TEST_F(CrashRestart, ACustomizerLeftOpenIsAskedToCloseAndTheNewMonitorStartsOnceItHas) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  CustomizerStandIn customizer(folder);
  ASSERT_TRUE(customizer.Start());
  ASSERT_TRUE(customizer.HoldLock());
  ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));
  EXPECT_TRUE(customizer.Process().WaitForExit(kBoundMs)) << "the customizer was not closed";
  EXPECT_NE(folder.LogOf(kCustomizer).Text().find(" 16 0 0"), std::string::npos)
      << folder.LogOf(kCustomizer).Text();
  EXPECT_NE(WaitForSuccessor(kTakeOverBoundMs), nullptr) << "no new monitor within 5 s";
}

// A lock that outlives the crash (held by this test, which no WM_CLOSE
// ends): the new monitor waits for it with a bound, then ends without a
// window, and the record says why; the dump stays.
TEST_F(CrashRestart, ALockThatStaysKeepsTheNewMonitorFromStartingAndTheRecordSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  HANDLE lock = OpenMutexA(SYNCHRONIZE, FALSE, kSharedMutex);
  ASSERT_NE(lock, nullptr);
  ASSERT_NO_FATAL_FAILURE(Crash(kWindowThread));
  const bool recorded = WaitFor(
      [] {
        return RestartRecord().find(" not restarted: the customizer did not close and kept the "
                                    "shared block's lock\r\n") != std::string::npos;
      },
      15000, 100);
  CloseHandle(lock);
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(NoMonitorAppears(1000));
  EXPECT_TRUE(WaitFor([] { return RunningMonitors() == 0; })) << "a monitor still runs";
  EXPECT_EQ(CrashDumps().size(), 1u);
}

}  // namespace
}  // namespace input
}  // namespace e2e
