#include "VirtualMouse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "../common/ModuleFolder.h"
#include "Controller.h"
#include "DriverLog.h"
#include "MailslotName.h"
#include "WriteFaults.h"

namespace vmouse {
namespace {

struct State {
  HMODULE module = nullptr;
  std::string folder;
  bool present = false;
  bool featureOpen = false;
  bool reportOpen = false;
  HWND window = nullptr;
  UINT eventMessage = 0;
  UINT arrivalMessage = 0;
  UINT_PTR libraryTimer = 0;
};

CRITICAL_SECTION g_lock;
// The library's own lock around its device calls; only a write in the mode
// "hang locked" holds it for long.
CRITICAL_SECTION g_callLock;
State g_state;
DriverLog g_log;
Controller g_controller;
WriteFaults g_faults;

class Locked {
 public:
  Locked() { EnterCriticalSection(&g_lock); }
  ~Locked() { LeaveCriticalSection(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Waits while a write of the mode "hang locked" holds the library's lock.
void WaitForTheLibrarysLock() {
  EnterCriticalSection(&g_callLock);
  LeaveCriticalSection(&g_callLock);
}

int Open(bool& isOpen, const char* name) {
  WaitForTheLibrarysLock();
  Locked locked;
  isOpen = g_state.present;
  g_log.Write(std::string(name) + " " + (isOpen ? "1" : "0"));
  return isOpen ? 1 : 0;
}

int Close(bool& isOpen, const char* name) {
  WaitForTheLibrarysLock();
  Locked locked;
  isOpen = false;
  g_log.Write(name);
  return 1;
}

// An access violation, as a fault in the library's code would raise (a
// plain null write would be turned into a trap by the compiler).
void Fault() {
  volatile std::uintptr_t address = 8;
  *reinterpret_cast<volatile int*>(address) = 0;
}

// Replaces the monitor window's procedure with one that faults on the next
// message: library code failing on the monitor's window thread.
LRESULT CALLBACK FaultingWindowProc(HWND, UINT, WPARAM, LPARAM) {
  Fault();
  return 0;
}

void FaultOnWindowThread() {
  if (g_state.window == nullptr) return;
  g_log.Write("Crash window");
  SetWindowLongPtrA(g_state.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FaultingWindowProc));
  PostMessageA(g_state.window, WM_NULL, 0, 0);
}

// A slow or hung write waits outside the lock, so that the controller can
// still unplug the mouse or clear the mode, and the monitor can close the
// devices, while the write is under way (unless the hang holds the
// library's lock).
void WaitOutFault(const char* name, const unsigned char* buffer, int length) {
  const WriteFaults::Setting fault = g_faults.Current();
  if (fault.mode == WriteFaults::Mode::Delay) {
    Sleep(fault.delayMs);
  } else if (fault.mode == WriteFaults::Mode::Hang) {
    g_log.Write(std::string("Hang ") + name + " " + DriverLog::Bytes(buffer, length));
    g_faults.WaitUntilReleased();
  } else if (fault.mode == WriteFaults::Mode::HangLocked) {
    EnterCriticalSection(&g_callLock);
    g_log.Write(std::string("Hang ") + name + " " + DriverLog::Bytes(buffer, length));
    g_faults.WaitUntilReleased();
    LeaveCriticalSection(&g_callLock);
  }
}

// A write the mouse would refuse is logged as refused whatever the mode; one
// it would take fails in the fail mode.
int Write(const bool& isOpen, const char* name, const unsigned char* buffer, int length) {
  WaitOutFault(name, buffer, length);
  if (g_faults.TakeCrash(WriteFaults::Mode::Crash)) {
    g_log.Write(std::string("Crash ") + name);
    Fault();
  }
  Locked locked;
  const bool takeable = isOpen && g_state.present && buffer != nullptr && length > 0;
  const bool failed = takeable && g_faults.Current().mode == WriteFaults::Mode::Fail;
  const char* outcome = !takeable ? " refused " : failed ? " failed " : " ";
  g_log.Write(std::string(name) + outcome + DriverLog::Bytes(buffer, length));
  return takeable && !failed ? 1 : 0;
}

// A timer of the library's own, with a callback, on the thread that opened
// the device monitor, as a driver library may set one. Its first tick is
// logged; so is every call of the callback for a window, which only a
// forged tick addressed to a window can make.
constexpr UINT kLibraryTimerMs = 100;

void CALLBACK LibraryTimerTick(HWND window, UINT, UINT_PTR, DWORD) {
  static bool ticked = false;
  if (window != nullptr) {
    g_log.Write("Library timer called for window " +
                Hex(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)), 8));
  } else if (!ticked) {
    ticked = true;
    g_log.Write("Library timer ticked");
  }
}

void PostToMonitor(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_state.window != nullptr) PostMessageA(g_state.window, message, wParam, lParam);
}

}  // namespace

void Load(HMODULE module) {
  InitializeCriticalSection(&g_lock);
  InitializeCriticalSection(&g_callLock);
  g_state.module = module;
  g_state.folder = ModuleFolder(module);
  g_state.present =
      GetFileAttributesA((g_state.folder + "vmouse_present").c_str()) != INVALID_FILE_ATTRIBUTES;
  g_log.SetPath(g_state.folder + "vmouse.log");
}

void Unload() {
  DeleteCriticalSection(&g_callLock);
  DeleteCriticalSection(&g_lock);
}

int SelectDevice(int vendorId, int productId) {
  g_log.Write("Set_VIDPID " + Hex(static_cast<unsigned>(vendorId), 4) + " " +
              Hex(static_cast<unsigned>(productId), 4));
  return 1;
}

int OpenMonitor(HWND window, UINT eventMessage, UINT arrivalMessage) {
  {
    Locked locked;
    g_state.window = window;
    g_state.eventMessage = eventMessage;
    g_state.arrivalMessage = arrivalMessage;
  }
  if (GetFileAttributesA((g_state.folder + "vmouse_timer").c_str()) != INVALID_FILE_ATTRIBUTES) {
    g_state.libraryTimer = SetTimer(nullptr, 0, kLibraryTimerMs, &LibraryTimerTick);
    g_log.Write("Library timer set " +
                Hex(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(&LibraryTimerTick)), 8));
  }
  const bool listening =
      g_controller.Start(g_state.module, MailslotNameFor(g_state.folder), &HandleCommand);
  g_log.Write("Open_DevMonitor " +
              Hex(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)), 8) + " " +
              std::to_string(eventMessage) + " " + std::to_string(arrivalMessage) +
              (listening ? "" : " no-controller"));
  return 1;
}

int CloseMonitor() {
  WaitForTheLibrarysLock();
  g_controller.Stop();
  if (g_state.libraryTimer != 0) KillTimer(nullptr, g_state.libraryTimer);
  g_state.libraryTimer = 0;
  Locked locked;
  g_state.window = nullptr;
  g_log.Write("Close_DevMonitor");
  return 1;
}

int OpenFeature() { return Open(g_state.featureOpen, "Open_FeatureDevice"); }
int CloseFeature() { return Close(g_state.featureOpen, "Close_FeatureDevice"); }
int OpenReport() { return Open(g_state.reportOpen, "Open_ReportDevice"); }
int CloseReport() { return Close(g_state.reportOpen, "Close_ReportDevice"); }

int SetFeature(const unsigned char* buffer, int length) {
  return Write(g_state.featureOpen, "SetFeature", buffer, length);
}

int WriteReport(const unsigned char* buffer, int length) {
  return Write(g_state.reportOpen, "WriteUSB", buffer, length);
}

// The monitor never reads from the mouse; the virtual one has nothing to say.
int GetFeature(int length) {
  g_log.Write("GetFeature " + std::to_string(length));
  return 0;
}

int ReadReport(int length) {
  g_log.Write("ReadUSB " + std::to_string(length));
  return 0;
}

void HandleCommand(const std::string& command) {
  std::istringstream words(command);
  std::string verb;
  words >> verb;
  Locked locked;
  if (verb == "event") {
    std::string classText, argumentText;
    words >> classText >> argumentText;
    const unsigned eventClass = std::strtoul(classText.c_str(), nullptr, 0) & 0xFFFF;
    const unsigned argument = std::strtoul(argumentText.c_str(), nullptr, 0) & 0xFFFF;
    g_log.Write("Inject event " + Hex(eventClass, 4) + " " + Hex(argument, 4));
    if (g_faults.TakeCrash(WriteFaults::Mode::CrashEvent)) {
      g_log.Write("Crash event");
      Fault();
    }
    PostToMonitor(g_state.eventMessage, eventClass, argument);
  } else if (verb == "arrive") {
    g_state.present = true;
    g_log.Write("Inject arrive");
    PostToMonitor(g_state.arrivalMessage, 1, 0);
  } else if (verb == "remove") {
    g_state.present = false;
    g_log.Write("Inject remove");
    PostToMonitor(g_state.arrivalMessage, 0, 0);
  } else if (verb == "fault") {
    std::string mode;
    std::getline(words, mode);
    if (g_faults.Set(mode)) {
      g_log.Write("Inject fault " + WriteFaults::Describe(g_faults.Current()));
      if (g_faults.TakeCrash(WriteFaults::Mode::CrashWindow)) FaultOnWindowThread();
    } else {
      g_log.Write("Inject unknown " + command);
    }
  } else {
    g_log.Write("Inject unknown " + command);
  }
}

}  // namespace vmouse
