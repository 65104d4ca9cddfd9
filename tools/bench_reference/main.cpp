// The minimal programs the benchmarks measure the monitor against. The first
// argument picks one:
//   window TITLE        a hidden window with that title and its message loop
//                       (start-up time)
//   check               a hidden window and, every 2 s, the process of the
//                       window in front looked up in a process snapshot
//                       (idle CPU)
//   libraries FILE      loads every library named in FILE (one full path a
//                       line), then makes what the monitor makes at rest: a
//                       hidden window, its program file's small icon looked
//                       up with SHGetFileInfoA and shown in the tray with
//                       Shell_NotifyIconA, and two more threads waiting, three
//                       in all (private memory)
//   echo TITLE          a hidden window with that title that answers each
//                       message 1325 with 1324, wParam 50, to the window
//                       titled as the OSD program (a bare post)
//   notice TITLE FILE   a hidden window with that title that answers each
//                       1325 with the calls the monitor's handling of a CPI
//                       change makes, in its order: looks up the
//                       customizer's and the OSD program's windows, copies
//                       a block of the settings block's size into a shared
//                       section under a named mutex, writes the trace line,
//                       posts 1257 to the customizer (when there is one),
//                       writes "CPI: <n>" into FILE ([OSDData] Message) and
//                       posts 1324, wParam 50, to the OSD program
// Each ends on WM_CLOSE.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kDeviceEvent = 1325;
constexpr UINT kOsdShow = 1324;
constexpr WPARAM kOsdShowMessage = 50;
constexpr UINT_PTR kCheckTimer = 500;
constexpr UINT kMouseChanged = 1257;
constexpr const char* kOsdTitle = "Quillmarch_Gaming_Mouse_Normal_OSD";
constexpr const char* kCustomizerTitle = "QMX Driver Option";
constexpr DWORD kSettingsBlockBytes = 42796;  // sizeof(ProfileData)

constexpr UINT kTrayCallback = WM_APP + 1;

bool g_echo = false;
HWND g_trayWindow = nullptr;

// The tray icon as the monitor shows it: its own program file's small icon.
void AddTrayIcon(HWND window) {
  char path[MAX_PATH];
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return;
  SHFILEINFOA info = {};
  if (SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_ICON | SHGFI_SMALLICON) == 0) {
    return;
  }
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = info.hIcon;
  std::strcpy(data.szTip, "bench reference");
  if (Shell_NotifyIconA(NIM_ADD, &data)) g_trayWindow = window;
}

void RemoveTrayIcon() {
  if (g_trayWindow == nullptr) return;
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof data;
  data.hWnd = g_trayWindow;
  data.uID = 1;
  Shell_NotifyIconA(NIM_DELETE, &data);
  g_trayWindow = nullptr;
}

// A thread that says it runs, then waits for good, as the monitor's workers
// wait for requests.
DWORD WINAPI WaitForever(void* started) {
  SetEvent(static_cast<HANDLE>(started));
  Sleep(INFINITE);
  return 0;
}

// Returns once each has run.
bool StartWaitingThreads(int count) {
  HANDLE started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (started == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    HANDLE thread = CreateThread(nullptr, 0, WaitForever, started, 0, nullptr);
    if (thread == nullptr) return false;
    CloseHandle(thread);
    WaitForSingleObject(started, INFINITE);
  }
  CloseHandle(started);
  return true;
}

// What the notice mode needs: made once, as the monitor makes them at start.
struct NoticeParts {
  const char* configFile = nullptr;
  HANDLE mutex = nullptr;
  void* section = nullptr;
  unsigned char block[kSettingsBlockBytes] = {};
};
NoticeParts* g_notice = nullptr;

bool PrepareNotice(const char* configFile) {
  static NoticeParts parts;
  parts.configFile = configFile;
  parts.mutex = CreateMutexA(nullptr, FALSE, "bench_reference_notice_mutex");
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      kSettingsBlockBytes, "bench_reference_notice_section");
  if (parts.mutex == nullptr || mapping == nullptr) return false;
  parts.section = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSettingsBlockBytes);
  if (parts.section == nullptr) return false;
  g_notice = &parts;
  return true;
}

void AnswerWithNotice(LPARAM value) {
  NoticeParts& parts = *g_notice;
  HWND customizer = FindWindowA(nullptr, kCustomizerTitle);
  HWND osd = FindWindowA(nullptr, kOsdTitle);
  parts.block[0] = static_cast<unsigned char>(value);  // the changed level
  WaitForSingleObject(parts.mutex, INFINITE);
  std::memcpy(parts.section, parts.block, sizeof parts.block);
  ReleaseMutex(parts.mutex);
  char trace[64];
  std::snprintf(trace, sizeof trace, "Show OSD %d\n", static_cast<int>(reinterpret_cast<INT_PTR>(osd)));
  OutputDebugStringA(trace);
  if (customizer != nullptr) PostMessageA(customizer, kMouseChanged, 0, 0);
  char text[32];
  std::snprintf(text, sizeof text, "CPI: %lld", 90LL * (1 + static_cast<long long>(value)));
  WritePrivateProfileStringA("OSDData", "Message", text, parts.configFile);
  if (osd != nullptr) PostMessageA(osd, kOsdShow, kOsdShowMessage, 0);
}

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
  if (message == kDeviceEvent && g_notice != nullptr) {
    AnswerWithNotice(lParam);
    return 0;
  }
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
    RemoveTrayIcon();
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
    // Titled only once all is made: the benchmark waits for the title.
    HWND window = CreateHiddenWindow("");
    if (window == nullptr || !StartWaitingThreads(2)) return 1;
    AddTrayIcon(window);
    SetWindowTextA(window, "bench reference libraries");
  } else if (std::strcmp(mode, "notice") == 0) {
    if (__argc < 4 || !PrepareNotice(__argv[3])) return 2;
    if (CreateHiddenWindow(argument) == nullptr) return 1;
  } else if (std::strcmp(mode, "echo") == 0) {
    g_echo = true;
    if (CreateHiddenWindow(argument) == nullptr) return 1;
  } else {
    return 2;
  }
  return RunLoop();
}
