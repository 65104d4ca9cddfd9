/*
 * Runs std::thread workers and gives each a message queue, shared between the worker's thread and
 * its record here. Start makes the queue and then the thread, RunWorker publishes the queue
 * through a thread-local pointer, PostToThread finds it by thread id, and GetThreadMessage blocks
 * on it. One mutex guards the tables of workers and another guards each queue; the two are not
 * held together, and neither is held during a join, because a running worker may need them to
 * finish.
 */
#include "platform/portable/PortableThreads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <string>
#include <system_error>
#include <utility>

namespace plat {

struct PortableThreads::Queue {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<ThreadMessage> messages;
  bool open = true;
  // Separate from arrived, so that the single wake-up of a post cannot go to a thread waiting in
  // JoinFor.
  std::condition_variable ended;
};

namespace {

constexpr std::uint32_t kQuit = 0x0012;

// The queue of the thread that runs this code, when we started it.
thread_local PortableThreads::Queue* currentQueue = nullptr;

// The thread holds its own share of the queue: Close may erase the record while a Join that took
// the thread object is still waiting.
void RunWorker(std::shared_ptr<PortableThreads::Queue> queue, void (*entry)(void*),
               void* argument) {
  currentQueue = queue.get();
  entry(argument);
  currentQueue = nullptr;
  // Closing and clearing under the queue's mutex leaves a racing post two outcomes: it is queued
  // first and dropped here, or it is refused.
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->open = false;
  queue->messages.clear();
  queue->ended.notify_all();
}

}  // namespace

PortableThreads::~PortableThreads() {
  std::vector<Worker> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all = std::move(closedRunning_);
    for (auto& [handle, worker] : workers_) all.push_back(std::move(worker));
    workers_.clear();
  }
  for (Worker& worker : all) {
    // A worker that was joined before has nothing left to stop.
    if (!worker.thread.joinable()) continue;
    // Refused if the entry function has already returned, but the join is needed even then:
    // destroying a joinable std::thread ends the program.
    Enqueue(*worker.queue, ThreadMessage{kQuit, 0, 0});
    worker.thread.join();
  }
}

ThreadInfo PortableThreads::Start(void (*entry)(void* argument), void* argument,
                                  std::uint32_t stackSize) {
  LogTo(log_, [&] { return "StartThread " + std::to_string(stackSize); });
  // Held until the record is in the table, so a new thread that posts at once waits for the lock
  // and does not miss a worker still being entered.
  std::lock_guard<std::mutex> lock(mutex_);
  if (failStarts_ || entry == nullptr) return ThreadInfo{};
  Worker worker;
  worker.stackSize = stackSize;
  worker.queue = std::make_shared<Queue>();
  try {
    worker.thread = std::thread(RunWorker, worker.queue, entry, argument);
  } catch (const std::system_error&) {
    // A failed start uses up neither a handle nor an id.
    return ThreadInfo{};
  }
  worker.id = nextId_++;
  const ObjectHandle handle = nextHandle_++;
  const ThreadInfo info{handle, worker.id};
  workers_.emplace(handle, std::move(worker));
  return info;
}

bool PortableThreads::PostToThread(std::uint32_t threadId, std::uint32_t message, WParam wParam,
                                   LParam lParam) {
  LogTo(log_, [&] {
    return "PostThread " + std::to_string(threadId) + " " + std::to_string(message) + " " +
           std::to_string(wParam) + " " + std::to_string(lParam);
  });
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closed workers have left this table, so a post to one fails even while its thread still
    // runs.
    for (const auto& [handle, worker] : workers_) {
      if (worker.id == threadId) queue = worker.queue;
    }
  }
  return queue != nullptr && Enqueue(*queue, ThreadMessage{message, wParam, lParam});
}

bool PortableThreads::GetThreadMessage(ThreadMessage& message) {
  Queue* queue = currentQueue;
  if (queue == nullptr) return false;
  std::unique_lock<std::mutex> lock(queue->mutex);
  // The predicate covers a message that came before the wait as well as a wake-up without one.
  queue->arrived.wait(lock, [queue] { return !queue->messages.empty(); });
  message = queue->messages.front();
  queue->messages.pop_front();
  lock.unlock();
  std::function<void(const ThreadMessage&)> hook;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Copied so that it runs with no lock held and may itself post or replace the hook.
    hook = onTake_;
  }
  if (hook) hook(message);
  // The quit message is still handed out through the parameter; false tells the caller's loop to
  // stop.
  return message.message != kQuit;
}

void PortableThreads::Join(ObjectHandle thread) {
  LogTo(log_, [&] { return "JoinThread"; });
  JoinUnlogged(thread);
}

void PortableThreads::JoinUnlogged(ObjectHandle thread) {
  std::thread joining;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = workers_.find(thread);
    if (found == workers_.end() || !found->second.thread.joinable()) return;
    // A thread that joins itself would wait for its own end, which std::thread reports by
    // throwing.
    if (found->second.thread.get_id() == std::this_thread::get_id()) return;
    // Taking the thread out of the record lets one caller join it; a later caller finds it not
    // joinable and returns.
    joining = std::move(found->second.thread);
  }
  joining.join();
}

bool PortableThreads::JoinFor(ObjectHandle thread, std::uint32_t timeoutMs) {
  LogTo(log_, [&] { return "JoinThread " + std::to_string(timeoutMs); });
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = workers_.find(thread);
    if (found == workers_.end()) return true;
    queue = found->second.queue;
  }
  // With the clock at 1000 and a time-out of 500 the deadline is 1500, and a reading of exactly
  // 1500 gives up.
  const std::uint64_t deadline = clock_ != nullptr ? clock_->NowMs() + timeoutMs : 0;
  {
    std::unique_lock<std::mutex> lock(queue->mutex);
    // The clock moves only through others' sleeps; look at it now and then.
    while (queue->open) {
      if (clock_ != nullptr && clock_->NowMs() >= deadline) return false;
      // The wait is capped at 1 ms of real time so that the clock is read again even if nothing
      // signals.
      queue->ended.wait_for(lock, std::chrono::milliseconds(1));
    }
  }
  JoinUnlogged(thread);
  return true;
}

void PortableThreads::Close(ObjectHandle thread) {
  LogTo(log_, [&] { return "CloseThread"; });
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = workers_.find(thread);
  if (found == workers_.end()) return;
  // Erasing a joinable thread would end the program, so the destructor gets it to join.
  if (found->second.thread.joinable()) closedRunning_.push_back(std::move(found->second));
  workers_.erase(found);
}

void PortableThreads::OnTake(std::function<void(const ThreadMessage&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  onTake_ = std::move(hook);
}

void PortableThreads::FailStarts(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failStarts_ = fail;
}

std::uint32_t PortableThreads::StackSizeOf(ObjectHandle thread) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = workers_.find(thread);
  return found != workers_.end() ? found->second.stackSize : 0;
}

std::size_t PortableThreads::OpenHandles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workers_.size();
}

bool PortableThreads::Enqueue(Queue& queue, const ThreadMessage& message) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (!queue.open) return false;
  queue.messages.push_back(message);
  queue.arrived.notify_one();
  return true;
}

}  // namespace plat
