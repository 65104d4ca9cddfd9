// macro_reference.exe DELAY PASSES: a macro's floor, for the macro
// benchmarks. A hidden window titled "macro reference"; each WM_APP+2 it
// receives plays, on a thread of its own as the monitor's macro thread, the
// keys A to T pressed and released, DELAY ms after each action, PASSES
// times, into the window in front. It makes only the calls a macro must:
// each key's virtual key looked up from its scan code and its scan code
// from that virtual key in the keyboard layout of the moment, then
// keybd_event, at the deadlines of the macro player's own timeline, waited
// for by its own fine wait. It ends on WM_CLOSE.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "input/MacroTimeline.h"
#include "platform/win32/Win32Backends.h"

namespace {

constexpr UINT kPlay = WM_APP + 2;
// A to T: their US-layout scan codes.
constexpr std::uint8_t kLetterScanCodes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                             0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                             0x18, 0x19, 0x10, 0x13, 0x1F, 0x14};

std::uint32_t g_delayMs = 0;
int g_passes = 0;
HANDLE g_play = nullptr;  // set by each kPlay

// The player's loop without the rest of the monitor: each action sent, then
// the timeline moved on by its delay.
DWORD WINAPI PlayOnRequest(void*) {
  plat::InputSink& input = plat::win32::Input();
  MacroTimeline timeline(input);
  while (WaitForSingleObject(g_play, INFINITE) == WAIT_OBJECT_0) {
    input.RaiseTimerResolution();
    timeline.Start();
    for (int pass = 0; pass < g_passes; ++pass) {
      for (std::uint8_t i = 0; i < sizeof kLetterScanCodes; ++i) {
        for (const DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
          const auto virtualKey = static_cast<std::uint8_t>(input.ScanToVk(kLetterScanCodes[i]));
          const auto scanCode = static_cast<std::uint8_t>(input.VkToScan(virtualKey));
          input.KeyEvent(virtualKey, scanCode, flags);
          timeline.WaitFor(g_delayMs);
        }
      }
    }
    input.RestoreTimerResolution();
  }
  return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPlay) {
    SetEvent(g_play);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  g_delayMs = static_cast<std::uint32_t>(std::atoi(__argv[1]));
  g_passes = std::atoi(__argv[2]);
  g_play = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (g_delayMs == 0 || g_passes <= 0 || g_play == nullptr) return 2;
  HANDLE player = CreateThread(nullptr, 0, PlayOnRequest, nullptr, 0, nullptr);
  if (player == nullptr) return 1;
  CloseHandle(player);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "MacroReference";
  RegisterClassA(&windowClass);
  if (CreateWindowExA(0, windowClass.lpszClassName, "macro reference", WS_OVERLAPPEDWINDOW, 0, 0,
                      100, 100, nullptr, nullptr, instance, nullptr) == nullptr) {
    return 1;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
