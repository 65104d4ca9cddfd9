// input_target: the window that synthetic input and window messages are
// aimed at in the end-to-end tests.
//   input_target <log> [--tilt] [--winamp]   windows, see WindowTrees.h
//   input_target <log> --demo                 the demo window of ./run
//   input_target <log> --report-pointer      pointer settings, then ends
// Every key, system key and mouse button message, and every WM_HSCROLL, that
// the program's thread takes from its queue is recorded with the window's
// role (EventLog.h), whichever loop takes it: the scroll bar controls run
// loops of their own while a button is down on them. WM_CLOSE ends it.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EventLog.h"
#include "PointerReport.h"
#include "WindowTrees.h"

namespace {

EventLog g_log;
WindowTrees* g_windows = nullptr;

bool IsRecorded(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_HSCROLL:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK RecordTakenMessage(int code, WPARAM removal, LPARAM lParam) {
  if (code == HC_ACTION && removal == PM_REMOVE) {
    const MSG& message = *reinterpret_cast<const MSG*>(lParam);
    if (IsRecorded(message.message)) {
      g_log.Message(g_windows->RoleOf(message.hwnd), message.message, message.wParam,
                    message.lParam, message.pt);
    }
  }
  return CallNextHookEx(nullptr, code, removal, lParam);
}

bool HasOption(const char* option) {
  for (int i = 2; i < __argc; ++i) {
    if (std::strcmp(__argv[i], option) == 0) return true;
  }
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2 || !g_log.Open(__argv[1])) return 1;
  if (HasOption("--report-pointer")) {
    ReportPointerSettings(g_log);
    return 0;
  }

  WindowTrees windows(instance, g_log);
  g_windows = &windows;
  SetWindowsHookExA(WH_GETMESSAGE, RecordTakenMessage, nullptr, GetCurrentThreadId());
  if (HasOption("--tilt")) windows.CreateTiltTrees();
  if (HasOption("--winamp")) windows.CreateWinampWindow();
  const bool demo = HasOption("--demo");
  if (demo) {
    windows.AddDemoWindow();
  } else {
    windows.CreateKeyWindow();
  }
  windows.LogWindows();
  g_log.Line("ready");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // The demo window shows the characters typed into it.
    if (demo) TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
