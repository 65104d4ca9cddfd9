// One worker thread of the monitor: started with its own reference to the
// part it serves, so that a thread the shutdown gives up on keeps alive that
// part and what it uses, not the window; ended by WM_QUIT after the requests
// queued before it, waited for only up to a bound.
//
// Threads: the window thread calls everything.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ThreadSystem.h"

class WorkerThread {
 public:
  explicit WorkerThread(plat::ThreadSystem& threads) : threads_(threads) {}
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs part->Serve() on a new thread, which holds `part` until it ends.
  template <typename Part>
  void Start(std::shared_ptr<Part> part, std::uint32_t stackSize) {
    auto* held = new std::shared_ptr<Part>(std::move(part));
    thread_ = threads_.Start(&Run<Part>, held, stackSize);
    if (thread_.handle == 0) delete held;  // never started
  }

  std::uint32_t Id() const { return thread_.id; }
  bool Running() const { return thread_.handle != 0; }
  bool Post(std::uint32_t message, std::uintptr_t wParam);
  // WM_QUIT, then at most boundMs of waiting. False when the thread was given
  // up on (now or before): it keeps its handle, so that Ended can still tell.
  bool Stop(std::uint32_t boundMs);
  // True once the thread has ended (or never ran); closes its handle then.
  bool Ended();

 private:
  template <typename Part>
  static void Run(void* argument) {
    const std::unique_ptr<std::shared_ptr<Part>> held(
        static_cast<std::shared_ptr<Part>*>(argument));
    (*held)->Serve();
  }

  plat::ThreadSystem& threads_;
  plat::ThreadInfo thread_;
  bool givenUp_ = false;
};
