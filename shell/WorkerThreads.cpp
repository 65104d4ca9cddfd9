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
    if (message.message != msg::kUploadRequest) continue;
    if (BeginUploadRequest()) CarryOutUploadRequest(message.wParam);
    EndUploadRequest();
  }
}

// The connection is checked and the request marked as running in one step,
// under the lock that RequestUploadStop takes too. A stop comes either
// before that step (a removal has then already changed DeviceState, and the
// request is dropped) or after it (the upload then sees the stop at its next
// check): it is never cleared after it was requested.
bool CMonitorWnd::BeginUploadRequest() {
  std::lock_guard<std::mutex> lock(process_.UploadFlagsLock);
  if (process_.UploadsStopped || process_.DeviceState != kDeviceConnected) return false;
  if (process_.InsideUploadStart) process_.InsideUploadStart();
  process_.UploadStopRequested = 0;
  process_.UploadRunning = 1;
  return true;
}

void CMonitorWnd::EndUploadRequest() {
  std::lock_guard<std::mutex> lock(process_.UploadFlagsLock);
  process_.UploadRunning = 0;
}

// At a removal only a request that is being carried out is shortened; the
// ones queued behind it clear the flag when they start, and are dropped
// while the mouse is away.
void CMonitorWnd::RequestUploadStop() {
  std::lock_guard<std::mutex> lock(process_.UploadFlagsLock);
  if (process_.UploadRunning == 1) process_.UploadStopRequested = 1;
}

// At shutdown the running request ends at its next check and no queued one
// starts: each would otherwise run in full, past the bound of the join.
void CMonitorWnd::StopUploadsForGood() {
  std::lock_guard<std::mutex> lock(process_.UploadFlagsLock);
  process_.UploadsStopped = true;
  if (process_.UploadRunning == 1) process_.UploadStopRequested = 1;
}

// The running upload has been asked to stop and ends at its next check. A
// driver call that never returns must not keep the process alive: after
// the bound the shutdown goes on without the thread.
bool CMonitorWnd::StopSettingsThread() {
  return StopWorker(process_.SettingsThread, settingsThreadGivenUp_, kSettingsThreadStopBoundMs);
}

// What a playing macro held was released at the start of the shutdown, and
// it sends nothing more; it may still sleep out its current wait, which
// shutdown does not wait for beyond the bound.
void CMonitorWnd::StopMacroThread() {
  if (process_.MacroThread.handle == 0) return;
  StopWorker(process_.MacroThread, macroThreadGivenUp_, kMacroThreadStopBoundMs);
}

// Ends a worker by WM_QUIT after the requests queued before it, waiting at
// most boundMs. A thread given up on keeps its handle, so that
// WorkerThreadsEnded can still tell when it has ended.
bool CMonitorWnd::StopWorker(plat::ThreadInfo& thread, bool& givenUp, std::uint32_t boundMs) {
  if (thread.handle == 0) return true;
  if (givenUp) return false;
  platform_.threads.PostToThread(thread.id, msg::kQuit, 0, 0);
  if (!platform_.threads.JoinFor(thread.handle, boundMs)) {
    givenUp = true;
    return false;
  }
  platform_.threads.Close(thread.handle);
  thread = {};
  return true;
}

bool CMonitorWnd::WorkerThreadsEnded() {
  for (plat::ThreadInfo* thread : {&process_.SettingsThread, &process_.MacroThread}) {
    if (thread->handle == 0) continue;
    if (!platform_.threads.JoinFor(thread->handle, 0)) return false;
    platform_.threads.Close(thread->handle);
    *thread = {};
  }
  return true;
}

// The window thread may change or replace the block at any time; each request
// works on a snapshot taken when it starts, so an upload never sees a block
// half replaced.
void CMonitorWnd::CarryOutUploadRequest(std::uintptr_t request) {
  switch (request) {
    case msg::kUploadChanged:
      working_.Snapshot(*settingsSnapshot_);
      uploader_.UploadAll(*settingsSnapshot_, 0);
      companions_.TellApplyDone(1);
      break;
    case msg::kUploadEverything:
      working_.Snapshot(*settingsSnapshot_);
      uploader_.UploadAll(*settingsSnapshot_, 1);
      break;
    case msg::kUploadActiveProfile:
      working_.Snapshot(*settingsSnapshot_);
      uploader_.SendActiveProfile(*settingsSnapshot_);
      platform_.clock.Sleep(200);
      companions_.ShowProfileNotice();
      break;
    default:
      break;
  }
}
