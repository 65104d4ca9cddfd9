// The monitor's part of the crash response (platform/CrashHandling.h): on
// the thread that faulted, while the others may still run, what a macro or
// a key combination holds comes up and sends nothing more.
#include "shell/MonitorWnd.h"

void CMonitorWnd::CrashReleaseHeldInput() {
  macros_->ReleaseHeldKeys();
  buttonFunctions_.ReleaseHeldCombination();
}

// The icon handle is left to the end of the process.
void CMonitorWnd::CrashRemoveTrayIcon() {
  if (tray_.Shown()) tray_.DeleteRecord();
}
