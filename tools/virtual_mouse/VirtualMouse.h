// The mouse that hiddriver.dll pretends to drive. It is plugged in at load
// time when the file "vmouse_present" lies beside the DLL; the controller
// plugs and unplugs it later. Writes succeed only while the mouse is plugged
// in and the device they go through is open; all others are refused. A fault
// mode makes the writes that would succeed fail, or makes every write slow or
// hang. When the file "vmouse_timer" lies beside the DLL, opening the device
// monitor sets a timer of the library's own with a callback, until the
// monitor is closed: "Library timer set <callback address>", then its first
// tick "Library timer ticked", and "Library timer called for window <window>"
// whenever a tick carrying that address was dispatched to a window.
#pragma once

#include <windows.h>

#include <string>

namespace vmouse {

void Load(HMODULE module);
void Unload();

int SelectDevice(int vendorId, int productId);
int OpenMonitor(HWND window, UINT eventMessage, UINT arrivalMessage);
int CloseMonitor();
int OpenFeature();
int CloseFeature();
int OpenReport();
int CloseReport();
int SetFeature(const unsigned char* buffer, int length);
int WriteReport(const unsigned char* buffer, int length);
int GetFeature(int length);
int ReadReport(int length);

// One controller command: "event <class> <argument>", "arrive", "remove" or
// "fault none|fail|delay <ms>|hang|hang locked" (the writes' fault mode,
// WriteFaults.h).
void HandleCommand(const std::string& command);

}  // namespace vmouse
