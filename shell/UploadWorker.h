// SettingsThread and what it owns: the driver library and the device link,
// the uploader and the snapshot it uploads from, the flags of a request and
// of the stop, and the bound of the shutdown's wait. It tells the window's
// side of an upload's end only through UploadNotices.
//
// Threads: the window thread calls everything but Serve, which is
// SettingsThread's loop, and the notices, which SettingsThread calls. A
// thread given up on holds this object, the working set and the notices
// until it ends; nothing else of the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "device/DriverLibrary.h"
#include "device/SettingsUpload.h"
#include "platform/Libraries.h"
#include "platform/ProcessServices.h"
#include "platform/ThreadSystem.h"
#include "shell/UploadNotices.h"
#include "shell/WorkerThread.h"
#include "shell/WorkingSet.h"

class UploadWorker : public std::enable_shared_from_this<UploadWorker> {
 public:
  // How long shutdown waits for SettingsThread to end: longer than the
  // longest stretch between two stop checks of an upload (one profile's
  // button table and its 16 macros, then the next profile's table: 18 blocks
  // of two 100 ms packets, 3.6 s), with room for slow writes.
  static constexpr std::uint32_t kStopBoundMs = 5000;

  UploadWorker(plat::ThreadSystem& threads, plat::Clock& clock, plat::Libraries& libraries,
               std::shared_ptr<WorkingSet> working, std::shared_ptr<UploadNotices> notices);
  UploadWorker(const UploadWorker&) = delete;
  UploadWorker& operator=(const UploadWorker&) = delete;

  // The driver library and the device link, in start-up's order.
  void LoadDriver(const std::string& appFolder);
  void Start(std::uint32_t stackSize);
  // The device link opened: true when the mouse is there.
  bool Connect(plat::WindowHandle window, int vendorId, int productId);
  bool LinkOpened() const { return linkOpened_; }
  // The monitor's view of the mouse, set with each change of it: a request
  // starts only while it is connected.
  void SetConnected(bool connected) { connected_ = connected; }
  // The mouse came back or went.
  void OpenDevices();
  void CloseDevices();

  // One of msg::kUploadChanged, kUploadEverything, kUploadActiveProfile.
  bool Post(std::uintptr_t request);
  std::uint32_t ThreadId() const { return thread_.Id(); }

  // At a removal: the running request ends at its next check.
  void RequestStop();
  // At shutdown: the running request ends at its next check and no queued
  // one starts.
  void StopForGood();
  // WM_QUIT, waited for up to kStopBoundMs; then the device link closed and
  // the library unloaded. Neither once the thread was given up on: it may
  // be inside a call of the library that never returns, and a library that
  // guards its calls with a lock would then hold the window thread for good.
  // False when the thread was given up on.
  bool StopAndClose();
  bool Ended() { return thread_.Ended(); }

  // What a request's flags say now, for tests; and a seam inside the start
  // step of a request, under its lock (empty in the program).
  bool StopRequested() const { return stopRequested_ != 0; }
  bool Running() const { return running_ != 0; }
  std::function<void()> InsideStart;

  // SettingsThread: serves the requests in order until WM_QUIT.
  void Serve();

 private:
  bool BeginRequest();
  void EndRequest();
  void CarryOut(std::uintptr_t request);

  plat::ThreadSystem& threads_;
  plat::Clock& clock_;
  plat::Libraries& libraries_;
  std::shared_ptr<WorkingSet> working_;
  std::shared_ptr<UploadNotices> notices_;
  std::atomic<bool> connected_{false};
  WorkerThread thread_;

  DriverLibrary driver_;
  bool linkOpened_ = false;
  // Written by the window thread and SettingsThread, read fresh at each check.
  std::atomic<std::int32_t> running_{0};
  std::atomic<std::int32_t> stopRequested_{0};
  // Taken by the start and end of a request and by both stops, so that a
  // stop is never cleared after it was requested and no request starts once
  // shutdown has stopped the uploads.
  std::mutex flagsLock_;
  bool stopped_ = false;  // under flagsLock_; set by shutdown, never cleared
  std::unique_ptr<ProfileData> snapshot_;
  SettingsUploader uploader_;
};
