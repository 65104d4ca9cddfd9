/*
 * Starts the programs under test and then polls what they leave behind: windows, config.ini, the
 * logs and a probe's notices. The waiting methods share one pattern: a lambda refreshes a local
 * result on each poll, and that result is returned whether or not the condition was met. Callers
 * must therefore check the count or index they get back.
 */
#include "RunningMonitorTest.h"

namespace e2e {
namespace {

std::vector<ReceivedMessage> WithWParam(const std::vector<ReceivedMessage>& messages,
                                        WPARAM wParam) {
  std::vector<ReceivedMessage> matching;
  for (const ReceivedMessage& received : messages) {
    if (received.wParam == wParam) matching.push_back(received);
  }
  return matching;
}

}  // namespace

HWND RunningMonitorTest::LaunchMonitor(bool mousePresent) {
  folder.SetMousePresent(mousePresent);
  HWND window = WaitForMonitorWindow(StartMonitor());
  if (window == nullptr) return nullptr;
  // The default -1 equals neither 0 nor 1, so a missing Device entry keeps the wait going until
  // the monitor has written one.
  const int device = mousePresent ? 1 : 0;
  if (!WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == device; })) return nullptr;
  return window;
}

bool RunningMonitorTest::StartCustomizer() {
  // Held in a member so that the process object outlives this call.
  customizer_ = std::make_unique<ChildProcess>(folder.File(kCustomizer.program), "", folder.Path());
  return customizer_->Started() && WaitFor([&] {
           return FindWindowOfProcess(kCustomizer.title, customizer_->Id()) != nullptr;
         });
}

void RunningMonitorTest::WriteConfigWithOsd(const OsdSettings& osd) {
  folder.WriteConfig(
      "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" + OsdSettingsValue(osd) + "\r\n");
}

std::vector<ReceivedMessage> RunningMonitorTest::WaitForMessages(const Companion& companion,
                                                                 UINT message, WPARAM wParam,
                                                                 std::size_t count,
                                                                 DWORD timeoutMs) {
  std::vector<ReceivedMessage> matching;
  WaitFor(
      [&] {
        // Each poll filters the log anew and replaces the earlier result, so no message is counted
        // twice.
        matching = WithWParam(folder.LogOf(companion).Messages(message), wParam);
        return matching.size() >= count;
      },
      timeoutMs);
  return matching;
}

int RunningMonitorTest::WaitForCommand(const Bytes& prefix, int from, DWORD timeoutMs) {
  int found = -1;
  WaitFor(
      [&] {
        // Searching for the next match needs the returned index plus 1 as from, since a match at
        // from itself counts: after a hit at 5, pass 6.
        found = folder.MouseLog().FindWrite("SetFeature", prefix, from);
        return found >= 0;
      },
      timeoutMs);
  return found;
}

std::unique_ptr<OsdProbeWindow> RunningMonitorTest::ReplaceOsdProgram(
    OsdProbeWindow::Snapshot snapshot) {
  DeleteFileA(folder.File(kOsdProgram.program).c_str());
  return std::make_unique<OsdProbeWindow>(std::move(snapshot));
}

std::vector<OsdProbeWindow::Notice> WaitForNotices(const OsdProbeWindow& probe, UINT message,
                                                   WPARAM wParam, std::size_t count,
                                                   DWORD timeoutMs) {
  std::vector<OsdProbeWindow::Notice> notices;
  WaitFor(
      [&] {
        // After a timeout this still holds the last poll's notices, for instance one where two
        // were asked for.
        notices = probe.Received(message, wParam);
        return notices.size() >= count;
      },
      timeoutMs);
  return notices;
}

}  // namespace e2e
