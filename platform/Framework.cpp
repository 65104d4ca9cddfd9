#include "platform/Framework.h"

#include "platform/WindowSystem.h"

namespace plat {

LResult FrameWindow::Default(std::uint32_t message, WParam wParam, LParam lParam) {
  if (system_ == nullptr) return 0;
  return system_->DefaultProc(handle_, message, wParam, lParam);
}

std::uint32_t FrameWindow::RegisteredMessage(const char* name) {
  if (system_ == nullptr) return 0;
  return system_->RegisterMessage(name);
}

int Application::Run(WindowSystem& windows) {
  if (InitInstance() && mainWindow_ != nullptr && mainWindow_->Handle() != 0) {
    loopExitCode_ = windows.RunMessageLoop();
    if (mainWindow_ != nullptr && mainWindow_->Handle() != 0) {
      windows.DestroyFrame(mainWindow_->Handle());
    }
  }
  return ExitInstance();
}

}  // namespace plat
