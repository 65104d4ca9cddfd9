// Worker threads, each with a message queue that exists before Start returns.
#include "platform/ThreadSystem.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"
#include "platform/win32/Win32Platform.h"

namespace plat::win32 {
namespace {

struct StartRequest {
  void (*entry)(void* argument);
  void* argument;
  HANDLE queueReady;
};

DWORD WINAPI ThreadMain(LPVOID parameter) {
  ReleaseUnusedStack();
  // The request lives on the starter's stack only until queueReady is set.
  const StartRequest request = *static_cast<const StartRequest*>(parameter);
  MSG msg;
  // The first call of a user32 message function gives the thread its queue.
  ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  ::SetEvent(request.queueReady);
  request.entry(request.argument);
  return 0;
}

class Win32ThreadSystem final : public ThreadSystem {
 public:
  ThreadInfo Start(void (*entry)(void* argument), void* argument,
                   std::uint32_t stackSize) override {
    StartRequest request{entry, argument, ::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (request.queueReady == nullptr) return {};
    // stackSize is the initial commit; the stack may still grow to the
    // program's default reserve.
    DWORD threadId = 0;
    HANDLE thread = ::CreateThread(nullptr, stackSize, &ThreadMain, &request, 0, &threadId);
    if (thread != nullptr) ::WaitForSingleObject(request.queueReady, INFINITE);
    ::CloseHandle(request.queueReady);
    if (thread == nullptr) return {};
    return {Opaque(thread), threadId};
  }

  bool PostToThread(std::uint32_t threadId, std::uint32_t message, WParam wParam,
                    LParam lParam) override {
    return ::PostThreadMessageA(threadId, message, wParam, lParam) != FALSE;
  }

  bool GetThreadMessage(ThreadMessage& message) override {
    MSG msg{};
    if (::GetMessageA(&msg, nullptr, 0, 0) <= 0) return false;
    message.message = msg.message;
    message.wParam = msg.wParam;
    message.lParam = msg.lParam;
    return true;
  }

  void Join(ObjectHandle thread) override {
    ::WaitForSingleObject(Native<HANDLE>(thread), INFINITE);
  }

  bool JoinFor(ObjectHandle thread, std::uint32_t timeoutMs) override {
    return ::WaitForSingleObject(Native<HANDLE>(thread), timeoutMs) == WAIT_OBJECT_0;
  }

  void Close(ObjectHandle thread) override { ::CloseHandle(Native<HANDLE>(thread)); }
};

}  // namespace

ThreadSystem& Threads() {
  static Win32ThreadSystem threads;
  return threads;
}

}  // namespace plat::win32
