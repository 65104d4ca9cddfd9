// The exports of hiddriver.dll: the driver library's ABI, __stdcall, each
// returning int. hiddriver.def gives them their undecorated names.
#include <windows.h>

#include "VirtualMouse.h"

extern "C" {

int __stdcall Set_VIDPID(int vendorId, int productId) {
  return vmouse::SelectDevice(vendorId, productId);
}
int __stdcall Open_DevMonitor(HWND window, UINT eventMessage, UINT arrivalMessage) {
  return vmouse::OpenMonitor(window, eventMessage, arrivalMessage);
}
int __stdcall Close_DevMonitor() { return vmouse::CloseMonitor(); }
int __stdcall Open_FeatureDevice() { return vmouse::OpenFeature(); }
int __stdcall Close_FeatureDevice() { return vmouse::CloseFeature(); }
int __stdcall Open_ReportDevice() { return vmouse::OpenReport(); }
int __stdcall Close_ReportDevice() { return vmouse::CloseReport(); }
// Returns 1 when the mouse takes the write and 0 when it is refused or made to fail. In a hang
// mode the call blocks until another thread changes the mode.
int __stdcall SetFeature(unsigned char* buffer, int length) {
  return vmouse::SetFeature(buffer, length);
}
int __stdcall WriteUSB(unsigned char* buffer, int length) {
  return vmouse::WriteReport(buffer, length);
}
// The buffer is not passed on, so the caller's bytes stay as they were and the result is 0.
int __stdcall GetFeature(unsigned char*, int length) { return vmouse::GetFeature(length); }
int __stdcall ReadUSB(unsigned char*, int length) { return vmouse::ReadReport(length); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // DllMain acts on process attach and detach alone, so the calls for each starting and ending
    // thread are switched off.
    DisableThreadLibraryCalls(instance);
    // Initializes the locks that the other exports enter, so it has to run before any of them.
    vmouse::Load(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    vmouse::Unload();
  }
  return TRUE;
}

}  // extern "C"
