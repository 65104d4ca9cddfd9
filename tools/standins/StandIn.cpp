// Stand-in for a companion program of the monitor (customizer, OSD program,
// applets). It opens one hidden window with the title the monitor looks for
// (STANDIN_TITLE) and records in "<name>.log" beside itself that it started
// and every message its window receives that the monitor may send:
//   started
//   <ms> <message> <wParam> <lParam>
// all numbers decimal, <ms> from GetTickCount. WM_CLOSE ends it.
//
// Built as the customizer (STANDIN_CUSTOMIZER), it also works with the shared
// settings block and takes commands from the tests: Customizer.h.
#include <windows.h>

#include <string>

#include "../common/AppendLine.h"
#include "../common/ModuleFolder.h"
#ifdef STANDIN_CUSTOMIZER
#include "Customizer.h"
#endif

namespace {

std::string g_logPath;

bool IsRecorded(UINT message) {
  return message >= WM_USER || message == WM_CLOSE || message == WM_COMMAND ||
         message == WM_COPYDATA;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsRecorded(message)) {
    AppendLine(g_logPath, std::to_string(GetTickCount()) + " " + std::to_string(message) + " " +
                              std::to_string(static_cast<unsigned long>(wParam)) + " " +
                              std::to_string(static_cast<unsigned long>(lParam)));
#ifdef STANDIN_CUSTOMIZER
    customizer::LogSection(g_logPath, message);
#endif
  }
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_COPYDATA: {
#ifdef STANDIN_CUSTOMIZER
      LRESULT reply = 0;
      if (customizer::HandleCopyData(window, reinterpret_cast<const COPYDATASTRUCT*>(lParam),
                                     g_logPath, &reply)) {
        return reply;
      }
#endif
      return TRUE;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
#ifdef STANDIN_CUSTOMIZER
  if (customizer::HandleCommandLine(commandLine)) return 0;
#else
  (void)commandLine;
#endif
  g_logPath = ModuleFolder(nullptr) + ModuleBaseName(nullptr) + ".log";

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "QmxCompanionStandIn";
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(0, windowClass.lpszClassName, STANDIN_TITLE, WS_OVERLAPPEDWINDOW,
                      CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  AppendLine(g_logPath, "started");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
