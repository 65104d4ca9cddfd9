/*
 * Posts to one worker thread and ends it: Stop sends kQuit and waits up to a bound, Ended only
 * polls, and whichever sees the thread finished closes its handle.
 */
#include "shell/WorkerThread.h"

#include "shell/Messages.h"

bool WorkerThread::Post(std::uint32_t message, std::uintptr_t wParam) {
  return threads_.PostToThread(thread_.id, message, wParam, 0);
}

bool WorkerThread::Stop(std::uint32_t boundMs) {
  if (thread_.handle == 0) return true;
  if (givenUp_) return false;
  threads_.PostToThread(thread_.id, msg::kQuit, 0, 0);
  if (!threads_.JoinFor(thread_.handle, boundMs)) {
    // A later Stop then returns false at once instead of waiting out the bound again.
    givenUp_ = true;
    return false;
  }
  threads_.Close(thread_.handle);
  thread_ = {};
  return true;
}

bool WorkerThread::Ended() {
  if (thread_.handle == 0) return true;
  if (!threads_.JoinFor(thread_.handle, 0)) return false;
  threads_.Close(thread_.handle);
  thread_ = {};
  return true;
}
