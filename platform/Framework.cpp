/*
 * Passes a window's default handling and message registration to its attached window system, sorts
 * out special messages by number, and runs an application from start to exit code.
 */
#include "platform/Framework.h"

#include "platform/WindowSystem.h"

namespace plat {

LResult FrameWindow::Default(std::uint32_t message, WParam wParam, LParam lParam) {
  if (system_ == nullptr) return 0;
  return system_->DefaultProc(handle_, message, wParam, lParam);
}

bool IsLifeCycleMessage(std::uint32_t message) {
  constexpr std::uint32_t kCreate = 0x0001;
  constexpr std::uint32_t kDestroy = 0x0002;
  constexpr std::uint32_t kNcCreate = 0x0081;
  constexpr std::uint32_t kNcDestroy = 0x0082;
  return message == kCreate || message == kDestroy || message == kNcCreate ||
         message == kNcDestroy;
}

bool IsCallbackTimer(std::uint32_t message, LParam lParam) {
  constexpr std::uint32_t kTimer = 0x0113;
  return message == kTimer && lParam != 0;
}

std::uint32_t FrameWindow::RegisteredMessage(const char* name) {
  // MappedWindow asks once and keeps the answer, so a row resolved while detached gets 0 and never
  // matches.
  if (system_ == nullptr) return 0;
  return system_->RegisterMessage(name);
}

int Application::Run(WindowSystem& windows) {
  if (InitInstance() && mainWindow_ != nullptr && mainWindow_->Handle() != 0) {
    loopExitCode_ = windows.RunMessageLoop();
    // A window destroyed during the loop has handle 0 by now, which prevents a second
    // DestroyFrame.
    if (mainWindow_ != nullptr && mainWindow_->Handle() != 0) {
      windows.DestroyFrame(mainWindow_->Handle());
    }
  }
  // Reached even when InitInstance fails, so an override must cope with a partial start.
  return ExitInstance();
}

}  // namespace plat
