// demo_probe: what ./run shows beside the monitor's own logs.
//   demo_probe state            the tray icon and the window in front, two lines:
//                                 "tray icon: shown" (or "not shown", "no monitor")
//                                 "in front: "<title>" (<program file>)"
//   demo_probe front <title>    brings that top-level window to the foreground
//   demo_probe right-click-tray a right click on the monitor's icon in Wine's
//                               own tray window (there when no desktop offers
//                               a tray), as the user would open its menu; ends
//                               once a menu is shown, at most after 5 s
//   demo_probe picture <file.bmp> <left> <top> <right> <bottom>
//                               writes that part of the screen as a 24-bit BMP
// Exit code 0, 2 when the window or the screen cannot be had, 1 for a wrong
// command line.
#include <windows.h>
// after windows.h, which they need
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kMonitorTitle[] = "QMX Driver Monitor";
constexpr UINT kTrayIconId = 102;

// NIM_MODIFY with nothing to change succeeds exactly for an icon that exists.
const char* TrayIconState() {
  HWND monitor = FindWindowA(nullptr, kMonitorTitle);
  if (monitor == nullptr) return "no monitor";
  NOTIFYICONDATAA icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = monitor;
  icon.uID = kTrayIconId;
  return Shell_NotifyIconA(NIM_MODIFY, &icon) ? "shown" : "not shown";
}

std::string ProgramFileOf(DWORD processId) {
  std::string name = "?";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return name;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == processId) {
      name = entry.szExeFile;
      break;
    }
  }
  CloseHandle(snapshot);
  return name;
}

int PrintState() {
  std::printf("tray icon: %s\n", TrayIconState());
  HWND front = GetForegroundWindow();
  if (front == nullptr) {
    std::printf("in front: no window\n");
    return 0;
  }
  char title[256] = {};
  GetWindowTextA(front, title, sizeof title);
  DWORD processId = 0;
  GetWindowThreadProcessId(front, &processId);
  std::printf("in front: \"%s\" (%s)\n", title, ProgramFileOf(processId).c_str());
  return 0;
}

int BringToFront(const char* title) {
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return 2;
  ShowWindow(window, SW_SHOWNORMAL);
  return SetForegroundWindow(window) ? 0 : 2;
}

// Wine draws the icons of its own tray window as child windows of it.
int RightClickTrayIcon() {
  HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
  HWND icon =
      tray != nullptr ? FindWindowExA(tray, nullptr, "__winex11_tray_icon", nullptr) : nullptr;
  if (icon == nullptr) return 2;
  RECT place = {};
  GetWindowRect(icon, &place);
  SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  if (SendInput(2, click, sizeof(INPUT)) != 2) return 2;
  for (int waited = 0; waited < 5000; waited += 50) {
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu != nullptr && IsWindowVisible(menu)) return 0;
    Sleep(50);
  }
  return 2;
}

int WritePicture(const char* path, RECT area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return 1;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom-up rows, as BMP files keep them
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(static_cast<size_t>(rowBytes) * height);
  const bool read = copied && GetDIBits(memory, bitmap, 0, height, pixels.data(),
                                        reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return 2;

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                       std::fwrite(&header, sizeof header, 1, out) == 1 &&
                       std::fwrite(pixels.data(), pixels.size(), 1, out) == 1;
  return std::fclose(out) == 0 && written ? 0 : 2;
}

int Usage() {
  std::fprintf(stderr,
               "usage: demo_probe state | front <title> | right-click-tray | "
               "picture <file.bmp> <left> <top> <right> <bottom>\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "state") == 0) return PrintState();
  if (argc == 3 && std::strcmp(argv[1], "front") == 0) return BringToFront(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "right-click-tray") == 0) return RightClickTrayIcon();
  if (argc == 7 && std::strcmp(argv[1], "picture") == 0) {
    const RECT area = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       std::atoi(argv[6])};
    return WritePicture(argv[2], area);
  }
  return Usage();
}
