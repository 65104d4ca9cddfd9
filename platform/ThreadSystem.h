// Worker threads with their own message queues (kernel32 and user32).
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace plat {

struct ThreadInfo {
  ObjectHandle handle = 0;
  std::uint32_t id = 0;
};

struct ThreadMessage {
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

class ThreadSystem {
 public:
  virtual ~ThreadSystem() = default;

  // Starts entry(argument) on a new thread with the given stack size. The new
  // thread's message queue exists when this returns, so a post made right
  // after it is not lost. A failed start gives {0, 0}.
  virtual ThreadInfo Start(void (*entry)(void* argument), void* argument,
                           std::uint32_t stackSize) = 0;
  virtual bool PostToThread(std::uint32_t threadId, std::uint32_t message, WParam wParam,
                            LParam lParam) = 0;  // PostThreadMessageA
  // Blocks for the calling thread's next message (GetMessageA with no window
  // filter). Returns false for WM_QUIT or a failure: the thread should end.
  virtual bool GetThreadMessage(ThreadMessage& message) = 0;
  virtual void Join(ObjectHandle thread) = 0;  // WaitForSingleObject, INFINITE
  // Waits at most timeoutMs for the thread to end (WaitForSingleObject with
  // that time-out); true when it has ended. The handle stays open either way.
  virtual bool JoinFor(ObjectHandle thread, std::uint32_t timeoutMs) = 0;
  virtual void Close(ObjectHandle thread) = 0;  // CloseHandle
};

}  // namespace plat
