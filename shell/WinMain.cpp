// The program's entry: the Win32 platform and the application object.
#include "platform/win32/Win32Platform.h"
#include "shell/Messages.h"
#include "shell/MonitorApp.h"

int main() {
  plat::ReleaseUnusedStack();
  plat::InstallCrashFilter(names::kCustomizerTitle);
  // When this is false the process ends with exit code 0, before the application object is built.
  if (!plat::TakeOverFromCrashedMonitor(names::kInstanceMutex, names::kSharedMutex)) return 0;
  plat::Platform& platform = plat::Win32Platform();
  CMonitorApp app(platform, MONITOR_VENDOR_ID, MONITOR_PRODUCT_ID);
  const int exitCode = app.Run(platform.windows);
  // `app` still exists during this call; its destructor runs only after the return.
  plat::AwaitCrashResponse();
  return exitCode;
}
