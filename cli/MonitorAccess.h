// What the commands that reach the running monitor use, and their bounds.
#pragma once

#include <cstdint>

#include "platform/PeerWindows.h"
#include "platform/ProcessServices.h"
#include "platform/SyncSystem.h"

// The monitor's window and the customizer's, as the two programs find each
// other; the OSD program's window.
namespace peer_title {
constexpr const char* kMonitor = "QMX Driver Monitor";
constexpr const char* kCustomizer = "QMX Driver Option";
constexpr const char* kOsd = "Quillmarch_Gaming_Mouse_Normal_OSD";
}  // namespace peer_title

namespace peer_message {
constexpr std::uint32_t kClose = 0x0010;       // WM_CLOSE
constexpr std::uint32_t kApplyAll = 1224;      // to the monitor: the block changed, apply it
constexpr std::uint32_t kApplyDone = 1256;     // to the customizer: applied
constexpr std::uint32_t kOsdShow = 1324;       // to the OSD program
constexpr std::uintptr_t kOsdShowProfile = 40;  // its wParam for the profile notice
}  // namespace peer_message

struct Bounds {
  // The longest wait for the lock: the monitor holds it only for one copy.
  std::uint32_t lockMs = 5000;
  // The longest wait for the monitor's answer: an upload of all four
  // on-board profiles with every button a macro takes about 15 s, and one
  // may be running already when the request comes.
  std::uint32_t answerMs = 30000;
  // After WM_CLOSE, how long the monitor's window may take to go away to
  // count as the monitor ending: its shutdown waits up to 5 s for an
  // upload to stop.
  std::uint32_t monitorEndMs = 10000;
  // After the answer, how long to look for a WM_CLOSE: a removal of the
  // mouse stops the upload, whose end the monitor answers, and closes the
  // customizer's window a moment later in the same step.
  std::uint32_t closeAfterAnswerMs = 500;
  std::uint32_t watchPeriodMs = 500;
};

struct MonitorAccess {
  plat::SyncSystem& sync;
  plat::PeerWindows& windows;
  plat::Clock& clock;
  Bounds bounds;
};
