// What the customizer stand-in (Brellcast.exe) does beyond the other
// stand-ins: it works with the shared settings block the way the real
// customizer does, so that the end-to-end tests can drive both sides of it.
//
// - After every message that StandIn.cpp records, it logs the first 4 bytes
//   of the shared section (CurrentProfile) as they are at that moment, read
//   under the named mutex:
//     <ms> section <message> CurrentProfile <value>
//   <value> is a signed decimal number, "none" when the section or its mutex
//   does not exist, "locked" when the mutex was not had within 3,000 ms.
//   This is a line of its own, of five words, so that readers of the message
//   lines ("<ms> <message> <wParam> <lParam>": StandInLog, tools/demo's
//   report.py) pass over it.
// - It takes commands as WM_COPYDATA whose dwData is one of the kCommand...
//   values below (any other WM_COPYDATA is only recorded, as before). The
//   reply is 1 when the command was carried out, 0 when not. Each command is
//   logged as "<ms> command <name> reply <reply>" (five words as well).
// - Started with the command line "--query-pointer <file>" it opens no
//   window and logs nothing: it writes the pointer settings of the running
//   system as this fresh process sees them to <file> and ends (see
//   WritePointerQuery).
#pragma once

#include <windows.h>

#include <string>

namespace customizer {

// WM_COPYDATA commands (dwData). Payloads are little-endian.
//
// Write the whole block: payload = uint32 notice, then the 42,796 bytes of
// the block. Under the mutex the bytes replace the section; then, when notice
// is not 0, that message (for instance 1224, 1226 or 1227) is posted with
// wParam 0 and lParam 0 to the window titled "QMX Driver Monitor".
constexpr ULONG_PTR kCommandWriteBlock = 0x514D4301;
// Change some bytes: payload = uint32 notice, uint32 offset, then the bytes
// to put at that offset of the section (read, changed and written back under
// the mutex); then the notice as above.
constexpr ULONG_PTR kCommandWriteBytes = 0x514D4302;
// Take the mutex (waiting at most 5,000 ms) and keep it until
// kCommandReleaseLock. Reply 1 once it is owned.
constexpr ULONG_PTR kCommandHoldLock = 0x514D4303;
// Release the mutex taken by kCommandHoldLock. Reply 1 when it was held.
constexpr ULONG_PTR kCommandReleaseLock = 0x514D4304;
// Take the mutex, reply 1, and end the process at once without releasing
// it: the mutex is left abandoned. Exit code 3.
constexpr ULONG_PTR kCommandExitHoldingLock = 0x514D4305;

constexpr char kSectionName[] = "Quillmarch_7214_Gaming_Mouse_Normal_Share_Data";
constexpr char kMutexName[] = "Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object";
constexpr char kMonitorTitle[] = "QMX Driver Monitor";
constexpr DWORD kBlockSize = 42796;

// Handles "--query-pointer <file>"; true when the command line asked for it
// (the program then ends).
bool HandleCommandLine(const char* commandLine);

// Appends the section line for this message to the log.
void LogSection(const std::string& logPath, UINT message);

// Carries out a command; false when the WM_COPYDATA is not one (the caller
// then answers as before).
bool HandleCopyData(HWND window, const COPYDATASTRUCT* data, const std::string& logPath,
                    LRESULT* reply);

}  // namespace customizer
