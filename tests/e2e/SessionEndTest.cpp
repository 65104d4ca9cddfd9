// Logoff and system shutdown as the system tells the monitor: the end of
// the session is never held up, and once it is announced the held keys are
// released, the driver library closed and the tray icon removed before the
// message returns, since the process may be ended right after it; a session
// end that does not end the process (the Restart Manager's) still ends the
// monitor. The monitor's own end (WM_CLOSE, or WM_QUIT from another program)
// releases what a macro holds as well, at once, without waiting out the
// macro's wait or the upload's stop.
#include <windows.h>

#include "InputCodes.h"
#include "InputTest.h"
#include "Notices.h"
#include "TrayIconQuery.h"

namespace e2e {
namespace input {
namespace {

constexpr DWORD kLongMacroWaitMs = 8000;
constexpr LPARAM kLogoff = static_cast<LPARAM>(ENDSESSION_LOGOFF);

class SessionEnd : public InputTest {
 protected:
  // Button 3 holds A and the left button through a long wait; true once the
  // target has both down.
  void StartAMacroThatHoldsKeys() {
    ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText().Button(
        kMacroButton, MacroButton(kMacroButton, 1,
                                  {{kKeyA, kPress, 20},
                                   {kLeftButton, kPress, static_cast<uint16_t>(kLongMacroWaitMs)},
                                   {kKeyB, kPress, 20}}))}));
    ASSERT_NO_FATAL_FAILURE(StartTarget());
    ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().FindWrite("SetFeature", {0x02}) >= 0; }))
        << "the first upload did not end";
    ASSERT_NO_FATAL_FAILURE(DeviceEvent(kButtonEvent, kMacroButton));
    held = target->WaitForMessages(2, IsInput);
    ASSERT_TRUE(MessagesAre(held, {KeyDown(kVkA, kScanA), Button(WM_LBUTTONDOWN)}));
  }

  // The button and the key come up, newest first, long before the macro's
  // wait would have run out; B is never pressed.
  void ExpectTheHeldOnesReleasedAtOnce() {
    const std::vector<TargetMessage> released = target->NewMessagesOnceSettled(2, 2, IsInput);
    ASSERT_TRUE(MessagesAre(released, {Button(WM_LBUTTONUP), KeyUp(kVkA, kScanA)}));
    EXPECT_LT(static_cast<double>(released[0].us - held[1].us) / 1000.0, kLongMacroWaitMs / 2.0)
        << Describe(released);
    EXPECT_TRUE(
        target->Messages([](const TargetMessage& m) { return m.IsKey() && m.wParam == kVkB; })
            .empty());
  }

  // The monitor's process, to wait for its end.
  HANDLE OpenMonitorProcess() {
    DWORD processId = 0;
    GetWindowThreadProcessId(monitorWindow, &processId);
    return OpenProcess(SYNCHRONIZE, FALSE, processId);
  }

  std::vector<TargetMessage> held;

  // The answer of the monitor's window to this message, sent as the system
  // sends it; false when the window did not answer within the bound.
  bool SendToMonitor(UINT message, WPARAM wParam, DWORD_PTR& answer) {
    return SendMessageTimeoutA(monitorWindow, message, wParam, kLogoff, SMTO_NORMAL, 10000,
                               &answer) != 0;
  }
};

TEST_F(SessionEnd, EndingReleasesTheHeldKeysClosesTheDriverAndRemovesTheIconBeforeItReturns) {
  ASSERT_NO_FATAL_FAILURE(StartAMacroThatHoldsKeys());
  ASSERT_TRUE(TrayIconShown(monitorWindow));
  HANDLE process = OpenMonitorProcess();
  ASSERT_NE(process, nullptr);

  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendToMonitor(WM_QUERYENDSESSION, 0, answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  ASSERT_TRUE(SendToMonitor(WM_ENDSESSION, TRUE, answer));

  // What must be done is done now.
  EXPECT_FALSE(TrayIconShown(monitorWindow));
  const VirtualMouseLog log = folder.MouseLog();
  EXPECT_TRUE(CallsInOrder(log, {"Close_FeatureDevice", "Close_ReportDevice", "Close_DevMonitor"}));
  EXPECT_GT(log.Find("Close_FeatureDevice"), log.LastWrite()) << log.Text();
  ExpectTheHeldOnesReleasedAtOnce();

  // Nobody ends the process for it: the monitor ends by itself, and a new
  // one can start.
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the monitor still runs";
  CloseHandle(process);
  HANDLE instance = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutex);
  EXPECT_EQ(instance, nullptr) << kInstanceMutex << " still exists";
  if (instance != nullptr) CloseHandle(instance);
}

TEST_F(SessionEnd, TheMonitorsOwnEndReleasesWhatAMacroHolds) {
  for (UINT ending : {WM_CLOSE, WM_QUIT}) {
    SCOPED_TRACE(ending == WM_CLOSE ? "WM_CLOSE" : "WM_QUIT");
    ASSERT_NO_FATAL_FAILURE(StartAMacroThatHoldsKeys());
    HANDLE process = OpenMonitorProcess();
    ASSERT_NE(process, nullptr);
    PostMessageA(monitorWindow, ending, 0, 0);
    // Well before the macro's wait runs out.
    EXPECT_EQ(WaitForSingleObject(process, kLongMacroWaitMs - 2000), WAIT_OBJECT_0)
        << "the end waited out the macro";
    CloseHandle(process);
    ExpectTheHeldOnesReleasedAtOnce();
    if (HasFatalFailure()) return;
    TearDown();
    SetUp();
  }
}

// WM_CLOSE while an upload is held in a driver write that never returns: the
// macro's keys come up at once, not after the shutdown's wait for the
// upload.
TEST_F(SessionEnd, TheCloseReleasesWhatAMacroHoldsBeforeItWaitsForTheUpload) {
  ASSERT_NO_FATAL_FAILURE(StartAMacroThatHoldsKeys());
  const int from = static_cast<int>(folder.MouseLog().Calls().size());
  ASSERT_EQ(Vmousectl("fault hang"), 0u);
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().FindLine("Inject fault hang", from) >= 0; }));
  PostMessageA(monitorWindow, 1224, 0, 0);  // the customizer's apply: an upload
  ASSERT_TRUE(WaitFor([&] { return folder.MouseLog().Find("Hang", from) >= 0; }))
      << folder.MouseLog().Text();
  HANDLE process = OpenMonitorProcess();
  ASSERT_NE(process, nullptr);
  PostMessageA(monitorWindow, WM_CLOSE, 0, 0);
  ExpectTheHeldOnesReleasedAtOnce();
  EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "the monitor still runs";
  CloseHandle(process);
}

TEST_F(SessionEnd, ACancelledEndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({ProfileText()}));
  ASSERT_TRUE(WaitFor([&] { return TrayIconShown(monitorWindow); }));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendToMonitor(WM_QUERYENDSESSION, 0, answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  ASSERT_TRUE(SendToMonitor(WM_ENDSESSION, FALSE, answer));

  EXPECT_TRUE(TrayIconShown(monitorWindow));
  EXPECT_LT(folder.MouseLog().Find("Close_FeatureDevice"), 0);
  // The mouse is still served: its removal takes the icon away.
  ASSERT_EQ(Vmousectl("remove"), 0u);
  EXPECT_TRUE(WaitFor([&] { return !TrayIconShown(monitorWindow); }));
  EXPECT_LT(folder.MouseLog().Find("Close_DevMonitor"), 0);
}

}  // namespace
}  // namespace input
}  // namespace e2e
