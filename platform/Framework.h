// The small application framework: a window object whose messages reach
// their handlers through a message map, with default handling for the rest.
// The backend (Win32 or portable) owns the real window and the message loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Handles.h"

namespace plat {

class WindowSystem;

// The part of a message that names a WM_COMMAND's command ID.
constexpr std::uint32_t kMessageCommand = 0x0111;

class FrameWindow {
 public:
  virtual ~FrameWindow() = default;

  // Every message of this window arrives here, WM_CREATE included.
  virtual LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam) = 0;

  WindowHandle Handle() const { return handle_; }

  // Called by the backend when the system window exists (before WM_CREATE)
  // and with 0 once it is gone (after WM_DESTROY and WM_NCDESTROY).
  void AttachHandle(WindowSystem* system, WindowHandle handle) {
    system_ = system;
    handle_ = handle;
  }

 protected:
  // The framework's default handling of a message.
  LResult Default(std::uint32_t message, WParam wParam, LParam lParam);
  // The number of a message registered by name (RegisterWindowMessageA); 0
  // when there is none.
  std::uint32_t RegisteredMessage(const char* name);

 private:
  WindowSystem* system_ = nullptr;
  WindowHandle handle_ = 0;
};

// One row of a message map: a message number (and, for WM_COMMAND, the
// command ID in the low word of wParam) and the member that handles it. A row
// with a registered name stands for the message registered by that name
// (RegisterWindowMessageA), whose number is known only at run time; its
// message number is not used.
template <class T>
struct MessageMapEntry {
  std::uint32_t message;
  std::uint32_t commandId;
  LResult (T::*handler)(WParam, LParam);
  const char* registeredName = nullptr;
};

// A window whose WindowProc looks the message up in T::kMessageMap and falls
// back to the default handling when no row matches. The numbers of the
// registered messages are taken once, with the window's first message.
template <class T>
class MappedWindow : public FrameWindow {
 public:
  LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam) override {
    if (!registeredResolved_) ResolveRegistered();
    std::size_t row = 0;
    for (const MessageMapEntry<T>& entry : T::kMessageMap) {
      const std::uint32_t number =
          entry.registeredName != nullptr ? registered_[row] : entry.message;
      ++row;
      if (number != message || (entry.registeredName != nullptr && number == 0)) continue;
      if (message == kMessageCommand && entry.commandId != (wParam & 0xFFFFu)) continue;
      return (static_cast<T*>(this)->*entry.handler)(wParam, lParam);
    }
    return Default(message, wParam, lParam);
  }

 private:
  void ResolveRegistered() {
    registeredResolved_ = true;
    for (const MessageMapEntry<T>& entry : T::kMessageMap) {
      registered_.push_back(
          entry.registeredName != nullptr ? RegisteredMessage(entry.registeredName) : 0);
    }
  }

  bool registeredResolved_ = false;
  std::vector<std::uint32_t> registered_;  // by row of the map
};

// The messages of a window's creation and destruction (WM_NCCREATE,
// WM_CREATE, WM_DESTROY, WM_NCDESTROY). Only the system makes them, on the
// window's own thread, while it creates or destroys the window; any program
// can post these numbers or send them from its own thread. The backends hand
// each to the window object once, and only while that creation or that
// destruction is under way, so an object never starts or ends twice.
bool IsLifeCycleMessage(std::uint32_t message);

// A timer tick that carries a callback address: DispatchMessageA calls that
// address in place of the window procedure. This program sets no timer with
// a callback on its own windows, so such a tick addressed to one of them was
// posted by some program, and the backends drop it in every message loop of
// the thread (menus' included). The libraries of the process set such
// timers on their own windows or on the thread, and those tick.
bool IsCallbackTimer(std::uint32_t message, LParam lParam);

// The data of a WM_COPYDATA message, laid out as the system's COPYDATASTRUCT.
struct CopyDataView {
  std::uintptr_t dwData;
  std::uint32_t cbData;
  const void* lpData;
};

// The application object: start and end hooks around the message loop.
class Application {
 public:
  virtual ~Application() = default;
  virtual bool InitInstance() = 0;
  // The framework's end handling: the exit code the message loop ended with
  // (0 when it never ran).
  virtual int ExitInstance() { return loopExitCode_; }

  // InitInstance, then the message loop while there is a main window, then
  // ExitInstance, whose result is the process's exit code. Whatever ended the
  // loop (the main window's end, a WM_QUIT that another program posted, a
  // failing loop), a main window still there is destroyed before
  // ExitInstance runs, so its shutdown runs in full before anything is deleted.
  int Run(WindowSystem& windows);

 protected:
  FrameWindow* mainWindow_ = nullptr;

 private:
  int loopExitCode_ = 0;
};

}  // namespace plat
