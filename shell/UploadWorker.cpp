#include "shell/UploadWorker.h"

#include "shell/Messages.h"

UploadWorker::UploadWorker(plat::ThreadSystem& threads, plat::Clock& clock,
                           plat::Libraries& libraries, std::shared_ptr<WorkingSet> working,
                           std::shared_ptr<UploadNotices> notices)
    : threads_(threads),
      clock_(clock),
      libraries_(libraries),
      working_(std::move(working)),
      notices_(std::move(notices)),
      thread_(threads),
      snapshot_(std::make_unique<ProfileData>()),
      uploader_(driver_, clock, stopRequested_) {}

void UploadWorker::LoadDriver(const std::string& appFolder) { driver_.Load(libraries_, appFolder); }

void UploadWorker::Start(std::uint32_t stackSize) { thread_.Start(shared_from_this(), stackSize); }

bool UploadWorker::Connect(plat::WindowHandle window, int vendorId, int productId) {
  const bool present = ConnectDevice(driver_, window, vendorId, productId);
  linkOpened_ = true;
  return present;
}

void UploadWorker::OpenDevices() {
  driver_.Open_FeatureDevice();
  driver_.Open_ReportDevice();
}

void UploadWorker::CloseDevices() {
  driver_.Close_FeatureDevice();
  driver_.Close_ReportDevice();
}

bool UploadWorker::Post(std::uintptr_t request) {
  return thread_.Post(msg::kUploadRequest, request);
}

void UploadWorker::Serve() {
  plat::ThreadMessage message;
  while (threads_.GetThreadMessage(message)) {
    if (message.message != msg::kUploadRequest) continue;
    if (BeginRequest()) CarryOut(message.wParam);
    EndRequest();
  }
}

// The connection is checked and the request marked as running in one step,
// under the lock that the stops take too. A stop comes either before that
// step (a removal has then already changed the connection, and the request
// is dropped) or after it (the upload then sees the stop at its next
// check): it is never cleared after it was requested.
bool UploadWorker::BeginRequest() {
  std::lock_guard<std::mutex> lock(flagsLock_);
  if (stopped_ || !connected_) return false;
  if (InsideStart) InsideStart();
  stopRequested_ = 0;
  running_ = 1;
  return true;
}

void UploadWorker::EndRequest() {
  std::lock_guard<std::mutex> lock(flagsLock_);
  running_ = 0;
}

// At a removal only a request that is being carried out is shortened; the
// ones queued behind it clear the flag when they start, and are dropped
// while the mouse is away.
void UploadWorker::RequestStop() {
  std::lock_guard<std::mutex> lock(flagsLock_);
  if (running_ == 1) stopRequested_ = 1;
}

// At shutdown the running request ends at its next check and no queued one
// starts: each would otherwise run in full, past the bound of the join.
void UploadWorker::StopForGood() {
  std::lock_guard<std::mutex> lock(flagsLock_);
  stopped_ = true;
  if (running_ == 1) stopRequested_ = 1;
}

bool UploadWorker::StopAndClose() {
  if (!thread_.Stop(kStopBoundMs)) return false;
  if (linkOpened_) CloseDevice(driver_);
  linkOpened_ = false;
  driver_.Unload();
  return true;
}

// The window thread may change or replace the block at any time; each request
// works on a snapshot taken when it starts, so an upload never sees a block
// half replaced.
void UploadWorker::CarryOut(std::uintptr_t request) {
  switch (request) {
    case msg::kUploadChanged:
      working_->Snapshot(*snapshot_);
      uploader_.UploadAll(*snapshot_, 0);
      notices_->UploadApplied();
      break;
    case msg::kUploadEverything:
      working_->Snapshot(*snapshot_);
      uploader_.UploadAll(*snapshot_, 1);
      break;
    case msg::kUploadActiveProfile:
      working_->Snapshot(*snapshot_);
      uploader_.SendActiveProfile(*snapshot_);
      clock_.Sleep(200);
      notices_->ActiveProfileSent();
      break;
    default:
      break;
  }
}
