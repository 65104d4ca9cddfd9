// The files a crash leaves, in the user's folder
// %LOCALAPPDATA%\QMX Monitor\CrashDumps: the minidumps (the newest ten) and
// restarts.txt, the restart record. Everything here works in fixed buffers,
// so that the crash filter can use it without the heap.
#pragma once

#include "platform/CrashRecord.h"
#include "platform/win32/Win32Api.h"
// After windows.h.
#include <dbghelp.h>

namespace plat::win32 {

// Set for a monitor that a crashed one started: the crashed one's process ID.
constexpr char kRestartedAfterVariable[] = "QMX_MONITOR_RESTARTED_AFTER";

class CrashFiles {
 public:
  // Finds the folder's path (the folder itself is made with the first dump);
  // false when the user has no local application data folder.
  bool Resolve();
  bool Resolved() const { return folder_[0] != '\0'; }

  // A minidump of the process as it is: every thread and its stack, the
  // module list, no other memory; the exception's thread and context from
  // `exception`. `writeDump` is dbghelp's MiniDumpWriteDump.
  bool WriteDump(decltype(&::MiniDumpWriteDump) writeDump, EXCEPTION_POINTERS* exception);
  // Deletes the oldest dumps beyond the newest ten.
  void PruneDumps();

  crash::RestartHistory ReadRestartRecord();
  void WriteRestartRecord(const crash::RestartHistory& history, std::uint64_t now, const char* outcome);

 private:
  bool MakeFolder();
  bool PathInFolder(const char* name, char (&path)[MAX_PATH]) const;

  char folder_[MAX_PATH] = {};
};

// Seconds since 1970 (UTC), the restart record's clock.
std::uint64_t SecondsSince1970();

}  // namespace plat::win32
