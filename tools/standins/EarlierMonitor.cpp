// Stand-in for the mouse software's own monitor, which the setup program
// replaces: it holds the monitor's single-instance mutex, opens one hidden
// window titled "QMX Driver Monitor", and records in "<name>.log" beside
// itself that it started and each WM_CLOSE it got:
//   started
//   close
// WM_CLOSE ends it, unless it was started with the argument "--stay": then
// it keeps running, as a monitor that hangs.
#include <windows.h>

#include <cstring>
#include <string>

#include "../common/AppendLine.h"
#include "../common/ModuleFolder.h"

namespace {

std::string g_logPath;
bool g_stay = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      AppendLine(g_logPath, "close");
      if (!g_stay) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  g_stay = std::strstr(commandLine, "--stay") != nullptr;
  g_logPath = ModuleFolder(nullptr) + ModuleBaseName(nullptr) + ".log";

  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Quillmarch_7214_Gaming_Mouse_Normal_Monitor");
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 1;

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "QmxEarlierMonitorStandIn";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "QMX Driver Monitor",
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  AppendLine(g_logPath, "started");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  CloseHandle(mutex);
  return 0;
}
