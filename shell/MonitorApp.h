// The application object: one monitor per session, guarded by a named mutex.
#pragma once

#include <memory>

#include "platform/Framework.h"
#include "platform/Platform.h"
#include "shell/MonitorProcess.h"
#include "shell/OwnedHandles.h"

class CMonitorWnd;

class CMonitorApp : public plat::Application {
 public:
  CMonitorApp(plat::Platform& platform, int vendorId, int productId);
  ~CMonitorApp() override;

  bool InitInstance() override;
  int ExitInstance() override;

  // Null until InitInstance creates the window, and again once ExitInstance has released it.
  CMonitorWnd* Window() const { return window_.get(); }
  MonitorProcess& Process() { return process_; }

 private:
  plat::Platform& platform_;
  MonitorProcess process_;
  // 0 while no mutex is held, which ExitInstance tests before releasing it.
  plat::ObjectHandle instanceMutex_ = 0;
  ComApartment com_;
  // Declared after process_, which the window refers to, so it is destroyed first.
  std::unique_ptr<CMonitorWnd> window_;
};
