#include "shell/MonitorApp.h"

#include "shell/AppFolder.h"
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

namespace {
constexpr std::uint32_t kWsPopup = 0x80000000u;
}

CMonitorApp::CMonitorApp(plat::Platform& platform, int vendorId, int productId)
    : platform_(platform), com_(platform.process) {
  process_.VendorId = vendorId;
  process_.ProductId = productId;
}

// A worker thread given up at shutdown holds the parts it uses, not the
// window, which may go.
CMonitorApp::~CMonitorApp() = default;

bool CMonitorApp::InitInstance() {
  process_.OpenCustomizerAtStart = OpensCustomizerAtStart(platform_.process.CommandTail());

  bool alreadyExisted = false;
  instanceMutex_ = platform_.sync.CreateNamedMutex(names::kInstanceMutex, alreadyExisted);
  if (alreadyExisted) {
    platform_.sync.Close(instanceMutex_);
    instanceMutex_ = 0;
    if (process_.OpenCustomizerAtStart) {
      const plat::WindowHandle running = platform_.windows.FindByTitle(names::kMonitorTitle);
      if (running != 0) platform_.windows.Post(running, msg::kCommand, msg::kCommandCustomizer, 0);
    }
    return false;
  }

  com_.Enter();

  window_ = std::make_unique<CMonitorWnd>(platform_, process_);
  plat::WindowCreateParams params;
  params.title = names::kMonitorTitle;
  params.exStyle = 0;
  params.style = kWsPopup;
  params.x = 100;
  params.y = 100;
  params.width = 100;
  params.height = 100;
  platform_.windows.CreateFrame(*window_, params);
  // A window whose creation failed has no handle: the framework's loop is then
  // skipped and the process ends instead of running on without a window.
  mainWindow_ = window_.get();
  return true;
}

int CMonitorApp::ExitInstance() {
  com_.Reset();
  const bool workersEnded = window_ == nullptr || window_->WorkerThreadsEnded();
  if (workersEnded) window_.reset();
  if (instanceMutex_ != 0) {
    platform_.sync.ReleaseMutex(instanceMutex_);
    platform_.sync.Close(instanceMutex_);
    instanceMutex_ = 0;
  }
  mainWindow_ = nullptr;
  const int exitCode = plat::Application::ExitInstance();
  // A worker that shutdown gave up on still runs in its part and reads the
  // backends, which live in statics:
  // the process ends here, with the orderly steps done and before any of
  // those is destroyed under the thread.
  if (!workersEnded) platform_.process.EndProcess(static_cast<unsigned>(exitCode));
  return exitCode;
}
