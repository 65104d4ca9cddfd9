// Worker threads of the portable backend: real std::threads, each with its
// own blocking message queue that exists before Start returns. The stack
// size is recorded, not enforced.
//
// Log lines, one per call, numbers decimal:
//   StartThread <stackSize>
//   PostThread <threadId> <message> <wParam> <lParam>
//   JoinThread
//   JoinThread <timeoutMs>        (JoinFor)
//   CloseThread
//
// JoinFor counts its time-out on the virtual clock (without one it waits
// as Join does): it gives up once the
// clock has passed the time-out while the thread still runs. A worker
// that is to hang (in a fake driver call, say) moves the clock on and then
// blocks, so that the join gives up at once, in no real time.
//
// A thread's queue closes when its entry function returns; posts to it then
// fail. The destructor posts WM_QUIT to every thread still serving its
// queue and joins them all, so a test that stops early does not hang on a
// worker that waits for its next message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ProcessServices.h"
#include "platform/ThreadSystem.h"
#include "platform/portable/CallLog.h"

namespace plat {

class PortableThreads : public ThreadSystem {
 public:
  explicit PortableThreads(CallLog* log = nullptr, Clock* clock = nullptr)
      : log_(log), clock_(clock) {}
  ~PortableThreads() override;
  PortableThreads(const PortableThreads&) = delete;
  PortableThreads& operator=(const PortableThreads&) = delete;

  ThreadInfo Start(void (*entry)(void* argument), void* argument, std::uint32_t stackSize) override;
  bool PostToThread(std::uint32_t threadId, std::uint32_t message, WParam wParam,
                    LParam lParam) override;
  bool GetThreadMessage(ThreadMessage& message) override;
  void Join(ObjectHandle thread) override;
  bool JoinFor(ObjectHandle thread, std::uint32_t timeoutMs) override;
  void Close(ObjectHandle thread) override;

  // Test hooks.
  void FailStarts(bool fail);
  // Runs on a worker thread each time it has taken a message from its queue,
  // before GetThreadMessage returns it: a test can act at that moment.
  void OnTake(std::function<void(const ThreadMessage&)> hook);
  std::uint32_t StackSizeOf(ObjectHandle thread) const;  // 0 for an unknown handle
  std::size_t OpenHandles() const;                       // started and not closed

  struct Queue;  // one thread's messages

 private:
  struct Worker {
    std::uint32_t id = 0;
    std::uint32_t stackSize = 0;
    std::shared_ptr<Queue> queue;
    std::thread thread;
  };

  static bool Enqueue(Queue& queue, const ThreadMessage& message);
  void JoinUnlogged(ObjectHandle thread);

  CallLog* log_;
  Clock* clock_;
  mutable std::mutex mutex_;
  std::function<void(const ThreadMessage&)> onTake_;
  std::map<ObjectHandle, Worker> workers_;
  std::vector<Worker> closedRunning_;  // closed before joined; joined at the end
  bool failStarts_ = false;
  ObjectHandle nextHandle_ = 0x30001;
  std::uint32_t nextId_ = 0x40001;
};

}  // namespace plat
