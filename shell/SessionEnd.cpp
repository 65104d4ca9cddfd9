// Logoff and system shutdown. The monitor never holds up the end of the
// session; once the system says the session ends, it may end the process at
// any moment after the handler returns, so what must not be left undone
// happens before that.
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

CMonitorWnd::LResult CMonitorWnd::OnQueryEndSession(WParam, LParam) { return 1; }

// wParam 0: the end of the session was cancelled, and nothing changes.
CMonitorWnd::LResult CMonitorWnd::OnEndSession(WParam ending, LParam) {
  if (ending == 0) return 0;
  platform_.crash.ShutdownBegun();
  macros_->ReleaseHeldKeys();
  uploads_->StopForGood();
  uploads_->StopAndClose();
  if (tray_.Shown()) tray_.Remove();
  // The session may also end without the end of the process (the Restart
  // Manager's ENDSESSION_CLOSEAPP expects the program to end by itself):
  // the rest of the shutdown runs once the handler has returned.
  platform_.windows.Post(Handle(), msg::kClose, 0, 0);
  return 0;
}
