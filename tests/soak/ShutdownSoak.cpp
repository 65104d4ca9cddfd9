// The monitor ended at a random moment while a macro holds a key and a mouse
// button and the start-up upload runs: by WM_CLOSE, by the end of the session
// (WM_QUERYENDSESSION, then WM_ENDSESSION, after which the system may end
// the process at once), or by a WM_QUIT that another program posts to its
// thread. Each must end within its bound, leave no key held, and close the
// driver library in its order after the last write.
#include "InputProfile.h"
#include "LogTail.h"
#include "MonitorTest.h"
#include "Soak.h"
#include "VirtualMouseControl.h"

namespace soak {
namespace {

using e2e::DriverCall;

constexpr DWORD kCloseBoundMs = 20000;
constexpr DWORD kEndSessionBoundMs = 5000;
constexpr int kMacroButton = 3;
constexpr std::uint16_t kHoldMs = 3000;

enum class Ending { Close, EndSession, Quit };
const char* const kEndingNames[] = {"WM_CLOSE", "WM_ENDSESSION", "WM_QUIT"};

bool Held(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

class Shutdown : public e2e::MonitorTest {
 protected:
  // Ends the monitor this way; false when it did not end (or, for the end of
  // the session, did not answer) within the bound.
  bool End(e2e::ChildProcess& monitor, HWND window, Ending ending, DWORD exitCode) {
    if (ending == Ending::Close) {
      PostMessageA(window, WM_CLOSE, 0, 0);
      return monitor.WaitForExit(kCloseBoundMs);
    }
    if (ending == Ending::Quit) {
      PostThreadMessageA(GetWindowThreadProcessId(window, nullptr), WM_QUIT, exitCode, 0);
      return monitor.WaitForExit(kCloseBoundMs);
    }
    DWORD_PTR answer = 0;
    const LPARAM logoff = static_cast<LPARAM>(ENDSESSION_LOGOFF);
    if (!SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, logoff, SMTO_NORMAL, kEndSessionBoundMs,
                             &answer) ||
        answer != TRUE) {
      return false;
    }
    return SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, logoff, SMTO_NORMAL, kEndSessionBoundMs,
                               &answer) != 0;
  }
};

TEST_F(Shutdown, Soak) {
  const Budget budget(0.7);
  Random random("shutdown");
  Faults faults;
  using namespace e2e::input;
  folder.WriteProfile(0, ProfileText()
                             .Button(kMacroButton, MacroButton(kMacroButton, 1,
                                                               {{kKeyA, kPress, 20},
                                                                {kLeftButton, kPress, kHoldMs},
                                                                {kKeyB, kPress, 20}}))
                             .Text());
  folder.SetMousePresent(true);
  LogTail log(folder.File("vmouse.log"));

  long long endings[3] = {}, heldSeen = 0, duringUpload = 0;
  std::size_t cycle = 0;
  for (; !budget.Over(); ++cycle) {
    log.Read();
    log.Forget(log.Calls().size());
    e2e::ChildProcess& monitor = StartMonitor();
    HWND window = WaitForMonitorWindow(monitor);
    if (window == nullptr) {
      faults.Add(cycle, "the monitor did not start");
      break;
    }
    SendToVirtualMouse(folder.Path(), "event 0x4000 " + std::to_string(kMacroButton));
    if (e2e::WaitFor([] { return Held('A') && Held(VK_LBUTTON); }, kHoldMs, 5)) ++heldSeen;
    Sleep(static_cast<DWORD>(random.Between(0, 1500)));

    const Ending ending = static_cast<Ending>(random.Between(0, 2));
    ++endings[static_cast<int>(ending)];
    log.Read();
    const bool uploading = log.Find(IsUploadStart) >= 0 && log.Find([](const DriverCall& c) {
      return c.name == "SetFeature" && !c.data.empty() && c.data[0] == 2;
    }) < 0;
    if (uploading) ++duringUpload;
    const DWORD exitCode = static_cast<DWORD>(random.Between(0, 255));
    const std::string name = kEndingNames[static_cast<int>(ending)];
    if (!End(monitor, window, ending, exitCode))
      faults.Add(cycle, name + " did not end it in time");
    if (Held('A') || Held(VK_LBUTTON)) faults.Add(cycle, name + " left a key held");
    if (ending == Ending::Quit && !monitor.Running() && monitor.ExitCode() != exitCode) {
      faults.Add(cycle, "after WM_QUIT " + std::to_string(exitCode) + " the exit code is " +
                            std::to_string(monitor.ExitCode()));
    }
    log.Read();
    const auto named = [](const char* n) {
      return [n](const DriverCall& c) { return c.name == n; };
    };
    const int feature = log.Find(named("Close_FeatureDevice"));
    const int report = feature < 0 ? -1 : log.Find(named("Close_ReportDevice"), feature);
    const int device = report < 0 ? -1 : log.Find(named("Close_DevMonitor"), report);
    if (device < 0) faults.Add(cycle, name + ": the driver library was not closed in its order");
    if (feature >= 0 && log.Find([](const DriverCall& c) { return c.IsWrite(); }, feature) >= 0) {
      faults.Add(cycle, name + ": a write came after the driver library was closed");
    }
    // The system ends the process after WM_ENDSESSION; the companions are
    // ended with it, so that the next monitor starts them afresh.
    if (monitor.Running()) monitor.Terminate();
    e2e::EndProcessesInFolder(folder.Path(), 3000);
  }

  FigureLine("shutdown")
      .Add("endings", static_cast<long long>(cycle))
      .Add("WM_CLOSE", endings[0])
      .Add("WM_ENDSESSION", endings[1])
      .Add("WM_QUIT", endings[2])
      .Add("with the macro's keys seen held", heldSeen)
      .Add("during the upload", duringUpload)
      .Add("faults", static_cast<long long>(faults.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
