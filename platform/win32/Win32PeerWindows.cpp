// Other programs' windows, and a hidden window of ours that hears them.
#include <deque>

#include "platform/PeerWindows.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

constexpr const char* kHiddenWindowClass = "QmxHiddenPeerWindow";

// Messages of the hidden window, kept for NextMessage; the window lives on
// the thread that opened it, so only that thread touches this.
std::deque<std::uint32_t>& KeptMessages() {
  static std::deque<std::uint32_t> kept;
  return kept;
}

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CLOSE is kept here because DefWindowProcA would destroy the window. Messages from WM_USER
  // up are kept too, by number only: their parameters are dropped.
  if (message == WM_CLOSE || message >= WM_USER) {
    KeptMessages().push_back(message);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

class Win32PeerWindows final : public PeerWindows {
 public:
  // With no class given, the title alone decides.
  WindowHandle Find(const char* title) override { return Opaque(::FindWindowA(nullptr, title)); }

  bool Exists(WindowHandle window) override { return ::IsWindow(Native<HWND>(window)) != FALSE; }

  bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override {
    return ::PostMessageA(Native<HWND>(window), message, wParam, lParam) != FALSE;
  }

  // Goes from the window to its process and from there to the path of its executable. A failure at
  // any step gives an empty string.
  std::string ProgramFolderOf(WindowHandle window) override {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(Native<HWND>(window), &processId);
    if (processId == 0) return "";
    // The limited right is enough for the path query and is granted for more processes than full
    // query access.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return "";
    char path[MAX_PATH * 2] = {};
    // Holds the capacity going in and the path's length, without terminator, coming out.
    DWORD size = sizeof path;
    const bool named = ::QueryFullProcessImageNameA(process, 0, path, &size) != FALSE;
    ::CloseHandle(process);
    if (!named) return "";
    std::string folder(path, size);
    const std::size_t slash = folder.find_last_of("\\/");
    // The slash stays: "C:\Apps\Tool.exe" gives "C:\Apps\".
    return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
  }

  bool OpenHiddenWindow(const char* title) override {
    // One hidden window at a time: it must be closed before another is opened.
    if (window_ != nullptr) return false;
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHiddenWindowClass;
    // The class stays registered after CloseHiddenWindow, so a later opening finds it there, which
    // is no failure.
    if (::RegisterClassA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return false;
    }
    // Messages kept from an earlier window must not be taken for the new one's.
    KeptMessages().clear();
    // Top-level and never shown (FindWindowA does not see message-only
    // windows); a tool window, so that it would not reach the taskbar.
    window_ = ::CreateWindowExA(WS_EX_TOOLWINDOW, kHiddenWindowClass, title, WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, instance, nullptr);
    return window_ != nullptr;
  }

  void CloseHiddenWindow() override {
    // DestroyWindow works only on the thread that created the window.
    if (window_ != nullptr) ::DestroyWindow(window_);
    window_ = nullptr;
  }

  bool NextMessage(std::uint32_t ms, std::uint32_t& message) override {
    const ULONGLONG deadline = ::GetTickCount64() + ms;
    for (;;) {
      MSG queued;
      // Handles messages for all windows of this thread, as the filter is null. It stops once one
      // is kept, and the rest stay queued for the next call.
      while (KeptMessages().empty() && ::PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&queued);
        ::DispatchMessageA(&queued);
      }
      // Looked at before the deadline, so that a wait of 0 ms still returns a message that is
      // already there.
      if (!KeptMessages().empty()) {
        message = KeptMessages().front();
        KeptMessages().pop_front();
        return true;
      }
      const ULONGLONG now = ::GetTickCount64();
      // Past this test the difference is above zero and at most `ms`, so it fits a DWORD. The wait
      // can end early on input that is not kept, hence the loop.
      if (now >= deadline) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now),
                                  QS_ALLINPUT);
    }
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace

PeerWindows& Peers() {
  static Win32PeerWindows peers;
  return peers;
}

}  // namespace plat::win32
