// The fixture of the tests that drive a running monitor with device events,
// customizer notices and tray clicks, and check what the customizer and the
// OSD program receive from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MonitorTest.h"
#include "Notices.h"
#include "OsdProbeWindow.h"
#include "StructureValues.h"

namespace e2e {

// How long a test waits for something that must not happen, once the monitor
// has handled what came before it.
constexpr DWORD kQuietMs = 400;

// The first command of every upload, and the command that tells the mouse
// its active profile (1 + the profile's index) and ends every upload.
const Bytes kUploadStartCommand = {0x01, 0x88};
inline Bytes ActiveProfileCommand(int profile) {
  return {0x02, static_cast<unsigned char>(profile + 1)};
}

class RunningMonitorTest : public MonitorTest {
 protected:
  // Starts the monitor with or without the mouse; its window once start-up
  // has recorded the mouse's state in config.ini (a message sent to the
  // window earlier may be handled in the middle of start-up), or null.
  HWND LaunchMonitor(bool mousePresent);
  // Starts the customizer stand-in of the folder; true once its window exists.
  bool StartCustomizer();
  // config.ini with profile 0 current and these OSD settings.
  void WriteConfigWithOsd(const OsdSettings& osd);
  // The messages of this number and wParam that the companion's stand-in has
  // logged, once there are at least count of them (fewer after the bound).
  std::vector<ReceivedMessage> WaitForMessages(const Companion& companion, UINT message,
                                               WPARAM wParam, std::size_t count = 1,
                                               DWORD timeoutMs = kBoundMs);
  // Index in vmouse.log of the first SetFeature at or after from whose bytes
  // begin with prefix, once it is there; -1 after the bound.
  int WaitForCommand(const Bytes& prefix, int from = 0, DWORD timeoutMs = kBoundMs);
  // Takes the OSD stand-in out of the folder (the monitor then fails to start
  // it, which it skips) and opens a probe window in its place. Call before
  // LaunchMonitor.
  std::unique_ptr<OsdProbeWindow> ReplaceOsdProgram(OsdProbeWindow::Snapshot snapshot);

 private:
  std::unique_ptr<ChildProcess> customizer_;
};

// The probe's notices of this message and wParam, once there are at least
// count of them (fewer after the bound).
std::vector<OsdProbeWindow::Notice> WaitForNotices(const OsdProbeWindow& probe, UINT message,
                                                   WPARAM wParam, std::size_t count = 1,
                                                   DWORD timeoutMs = kBoundMs);

}  // namespace e2e
