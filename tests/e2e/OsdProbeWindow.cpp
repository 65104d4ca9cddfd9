/*
 * Runs a window on a thread of its own, so that messages are handled while the test thread is busy
 * or waiting. The constructor starts the thread and waits until window creation has succeeded or
 * failed; the destructor posts a private message that ends the loop. Messages flow from the window
 * procedure into a list guarded by a mutex, from which the test thread takes copies.
 */
#include "OsdProbeWindow.h"

#include "Names.h"
#include "Wait.h"

namespace e2e {
namespace {

constexpr char kClassName[] = "QmxE2eOsdProbe";
// Lies above WM_USER, but has its own case in the window procedure and so is never recorded as a
// notice.
constexpr UINT kEndProbe = WM_APP + 1;

}  // namespace

// The function is called on the window's thread, so it must be callable and must not rely on
// running in the test's thread.
OsdProbeWindow::OsdProbeWindow(Snapshot snapshot) : snapshot_(std::move(snapshot)) {
  created_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, &OsdProbeWindow::Run, this, 0, nullptr);
  if (thread_ != nullptr) WaitForSingleObject(created_, kBoundMs);
}

// A window can be destroyed only by the thread that created it, hence the posted message. The wait
// lets that thread finish with this object's members before they go.
OsdProbeWindow::~OsdProbeWindow() {
  if (thread_ != nullptr) {
    if (window_ != nullptr) PostMessageA(window_, kEndProbe, 0, 0);
    WaitForSingleObject(thread_, kBoundMs);
    CloseHandle(thread_);
  }
  CloseHandle(created_);
}

std::vector<OsdProbeWindow::Notice> OsdProbeWindow::Received(UINT message, WPARAM wParam) const {
  std::lock_guard<std::mutex> locked(lock_);
  std::vector<Notice> matching;
  for (const Notice& notice : notices_) {
    if (notice.message == message && notice.wParam == wParam) matching.push_back(notice);
  }
  return matching;
}

DWORD WINAPI OsdProbeWindow::Run(void* self) {
  OsdProbeWindow& probe = *static_cast<OsdProbeWindow*>(self);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &OsdProbeWindow::WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, kClassName, kOsdProgram.title, WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, windowClass.hInstance, &probe);
  // Stored before the event is set, so the constructor returns with the outcome known; a failed
  // creation also sets the event and does not leave it waiting.
  probe.window_ = window;
  SetEvent(probe.created_);
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

LRESULT CALLBACK OsdProbeWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // The object arrives as the creation parameter and is kept in the window's user data. Messages
  // sent before WM_NCCREATE find a null pointer there, which the default case checks.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* probe = reinterpret_cast<OsdProbeWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case kEndProbe:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:  // the monitor closes the OSD program when it ends; the probe stays
      return 0;
    default:
      if (message >= WM_USER && probe != nullptr) probe->Record(message, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void OsdProbeWindow::Record(UINT message, WPARAM wParam, LPARAM lParam) {
  // Taken before the lock, so a slow snapshot does not hold up Received. Only the window's thread
  // records, which keeps the list in order of arrival.
  Notice notice{message, wParam, lParam, snapshot_()};
  std::lock_guard<std::mutex> locked(lock_);
  notices_.push_back(notice);
}

}  // namespace e2e
