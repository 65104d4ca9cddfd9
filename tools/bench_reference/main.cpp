// The minimal programs the benchmarks measure the monitor against. The first
// argument picks one:
//   window TITLE        a hidden window with that title and its message loop
//                       (start-up time)
//   check               a hidden window and, every 2 s, the process of the
//                       window in front looked up in a process snapshot
//                       (idle CPU)
//   libraries FILE      loads every library named in FILE (one full path a
//                       line), then a hidden window (private memory)
//   echo TITLE          a hidden window with that title that answers each
//                       message 1325 with 1324, wParam 50, to the window
//                       titled as the OSD program (a bare post)
// Each ends on WM_CLOSE.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kDeviceEvent = 1325;
constexpr UINT kOsdShow = 1324;
constexpr WPARAM kOsdShowMessage = 50;
constexpr UINT_PTR kCheckTimer = 500;
constexpr const char* kOsdTitle = "Quillmarch_Gaming_Mouse_Normal_OSD";

bool g_echo = false;

// As the monitor's game check: the process of the window in front, looked
// up in a snapshot of all processes.
void CheckProcesses() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return;
  DWORD processId = 0;
  GetWindowThreadProcessId(foreground, &processId);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  BOOL found = Process32First(snapshot, &entry);
  while (found && entry.th32ProcessID != processId) found = Process32Next(snapshot, &entry);
  CloseHandle(snapshot);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDeviceEvent && g_echo) {
    HWND osd = FindWindowA(nullptr, kOsdTitle);
    if (osd != nullptr) PostMessageA(osd, kOsdShow, kOsdShowMessage, 0);
    return 0;
  }
  if (message == WM_TIMER && wParam == kCheckTimer) {
    CheckProcesses();
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateHiddenWindow(const char* title) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "BenchReference";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
}

void LoadListedLibraries(const char* listFile) {
  FILE* list = std::fopen(listFile, "r");
  if (list == nullptr) return;
  char path[MAX_PATH + 2];
  while (std::fgets(path, sizeof path, list) != nullptr) {
    path[std::strcspn(path, "\r\n")] = '\0';
    if (path[0] != '\0') LoadLibraryA(path);
  }
  std::fclose(list);
}

int RunLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  const char* mode = __argv[1];
  const char* argument = __argc > 2 ? __argv[2] : "";
  if (std::strcmp(mode, "window") == 0) {
    if (CreateHiddenWindow(argument) == nullptr) return 1;
  } else if (std::strcmp(mode, "check") == 0) {
    HWND window = CreateHiddenWindow("bench reference check");
    if (window == nullptr) return 1;
    SetTimer(window, kCheckTimer, 2000, nullptr);
  } else if (std::strcmp(mode, "libraries") == 0) {
    LoadListedLibraries(argument);
    if (CreateHiddenWindow("bench reference libraries") == nullptr) return 1;
  } else if (std::strcmp(mode, "echo") == 0) {
    g_echo = true;
    if (CreateHiddenWindow(argument) == nullptr) return 1;
  } else {
    return 2;
  }
  return RunLoop();
}
