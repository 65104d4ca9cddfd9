// MacroThread plays one macro per request; SettingsThread carries out one
// upload request at a time, only while the mouse is connected. Each serves
// its queue in order; WM_QUIT ends it after the requests queued before.
#include <cstring>

#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

void CMonitorWnd::MacroThreadMain(void* window) {
  static_cast<CMonitorWnd*>(window)->ServeMacroRequests();
}

void CMonitorWnd::SettingsThreadMain(void* window) {
  static_cast<CMonitorWnd*>(window)->ServeSettingsRequests();
}

void CMonitorWnd::ServeMacroRequests() {
  plat::ThreadMessage message;
  while (platform_.threads.GetThreadMessage(message)) {
    if (message.message == msg::kPlayMacro) macroPlayer_.OnPlayRequest();
  }
}

void CMonitorWnd::ServeSettingsRequests() {
  plat::ThreadMessage message;
  while (platform_.threads.GetThreadMessage(message)) {
    if (message.message == msg::kUploadRequest && process_.DeviceState == kDeviceConnected) {
      CarryOutUploadRequest(message.wParam);
    }
  }
}

// Only a request that is being carried out is shortened; the ones queued
// behind it clear the flag when they start.
void CMonitorWnd::RequestUploadStop() {
  if (process_.UploadRunning == 1) process_.UploadStopRequested = 1;
}

// The window thread may change or replace the block at any time; each request
// works on a snapshot taken when it starts, so an upload never sees a block
// half replaced.
void CMonitorWnd::SnapshotWorkingBlock() {
  std::lock_guard<std::mutex> lock(workingBlockMutex_);
  std::memcpy(settingsSnapshot_.get(), workingBlock_.get(), sizeof(ProfileData));
}

void CMonitorWnd::CarryOutUploadRequest(std::uintptr_t request) {
  process_.UploadRunning = 1;
  process_.UploadStopRequested = 0;
  switch (request) {
    case msg::kUploadChanged:
      SnapshotWorkingBlock();
      uploader_.UploadAll(*settingsSnapshot_, 0);
      OnApplyAllSetting(1);
      break;
    case msg::kUploadEverything:
      SnapshotWorkingBlock();
      uploader_.UploadAll(*settingsSnapshot_, 1);
      break;
    case msg::kUploadActiveProfile:
      SnapshotWorkingBlock();
      uploader_.SendActiveProfile(*settingsSnapshot_);
      platform_.clock.Sleep(200);
      ShowProfileNotice();
      break;
    default:
      break;
  }
  process_.UploadRunning = 0;
}
