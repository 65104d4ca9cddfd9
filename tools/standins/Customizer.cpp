/*
 * Plays the customizer's side of the shared settings block: it reads and writes the mapped section
 * under the named mutex and carries out commands that arrive as WM_COPYDATA. The writes and the
 * section log go through WithSection, which maps, locks, runs the caller's work and undoes both. A
 * mutex taken by command stays in g_heldLock between messages. Since a mutex belongs to the thread
 * that took it, the commands must all run on one thread. The pointer query is a separate path that
 * uses neither section nor mutex.
 */
#include "Customizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/AppendLine.h"

namespace customizer {
namespace {

constexpr DWORD kSectionWaitMs = 3000;
// Limits the writes as well as the commands that keep the mutex.
constexpr DWORD kHoldWaitMs = 5000;

// The mutex handle while kCommandHoldLock keeps it.
HANDLE g_heldLock = nullptr;

std::string Stamp() { return std::to_string(GetTickCount()); }

// Opens the named mutex and waits for it; null when it does not exist or
// was not had in time (*missing tells which). An abandoned mutex is owned
// all the same.
HANDLE TakeLock(DWORD waitMs, bool* missing) {
  *missing = false;
  // Opened, never created, so that a mutex nobody has made is reported as missing. The second
  // access right is asked for with the later ReleaseMutex in mind.
  HANDLE lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMutexName);
  if (lock == nullptr) {
    *missing = true;
    return nullptr;
  }
  const DWORD wait = WaitForSingleObject(lock, waitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
    CloseHandle(lock);
    return nullptr;
  }
  return lock;
}

// Closing the handle does not give up ownership, so the release has to come first.
void GiveBack(HANDLE lock) {
  ReleaseMutex(lock);
  CloseHandle(lock);
}

// Runs work(view) on the mapped section under the mutex. Returns false when
// the section or the mutex is missing (*missing) or the mutex was not had.
template <typename Work>
bool WithSection(DWORD access, DWORD waitMs, bool* missing, Work work) {
  HANDLE mapping = OpenFileMappingA(access, FALSE, kSectionName);
  if (mapping == nullptr) {
    *missing = true;
    return false;
  }
  // A size of 0 maps the section to its end. The write commands touch kBlockSize bytes from its
  // start, so it must be at least that long.
  void* view = MapViewOfFile(mapping, access, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    *missing = true;
    return false;
  }
  // Taken after the mapping, so the mutex is held only for the work. If HoldLock already has it,
  // this thread gets it again at once and GiveBack undoes just this one hold; writes and section
  // logs therefore still work in between.
  HANDLE lock = TakeLock(waitMs, missing);
  const bool locked = lock != nullptr;
  if (locked) {
    work(static_cast<unsigned char*>(view));
    GiveBack(lock);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return locked;
}

// Posts rather than sends, so a busy monitor does not delay the reply. Without a monitor window
// the notice is dropped and the write still counts as done.
void PostNotice(UINT notice) {
  if (notice == 0) return;
  HWND monitor = FindWindowA(nullptr, kMonitorTitle);
  if (monitor != nullptr) PostMessageA(monitor, notice, 0, 0);
}

// Copies the bytes, so the address need not be aligned.
std::uint32_t ReadUint32(const unsigned char* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

bool WriteBlock(const COPYDATASTRUCT* data) {
  // The size must match exactly: 4 + 42,796 = 42,800 bytes. Otherwise nothing is written and the
  // reply is 0.
  if (data->cbData != 4 + kBlockSize || data->lpData == nullptr) return false;
  const auto* payload = static_cast<const unsigned char*>(data->lpData);
  bool missing = false;
  const bool written = WithSection(FILE_MAP_WRITE, kHoldWaitMs, &missing, [&](unsigned char* view) {
    std::memcpy(view, payload + 4, kBlockSize);
  });
  // Comes after WithSection has released its hold, so that the receiver need not wait for this
  // write to let go of the mutex.
  if (written) PostNotice(ReadUint32(payload));
  return written;
}

bool WriteBytes(const COPYDATASTRUCT* data) {
  if (data->cbData < 8 || data->lpData == nullptr) return false;
  const auto* payload = static_cast<const unsigned char*>(data->lpData);
  const std::uint32_t offset = ReadUint32(payload + 4);
  const std::uint32_t length = data->cbData - 8;
  // Subtracting after the first test avoids the overflow that offset + length could have. At
  // offset 42,790, 6 bytes are accepted and 7 refused.
  if (offset > kBlockSize || length > kBlockSize - offset) return false;
  bool missing = false;
  // The whole block is copied out, changed and copied back, as a customizer
  // with its own working copy does.
  std::vector<unsigned char> block(kBlockSize);
  // FILE_MAP_WRITE allows reading as well, which the first copy needs.
  const bool written = WithSection(FILE_MAP_WRITE, kHoldWaitMs, &missing, [&](unsigned char* view) {
    std::memcpy(block.data(), view, kBlockSize);
    std::memcpy(block.data() + offset, payload + 8, length);
    std::memcpy(view, block.data(), kBlockSize);
  });
  if (written) PostNotice(ReadUint32(payload));
  return written;
}

// A repeated hold succeeds without taking the mutex again, so one ReleaseLock is enough. After a
// failed wait g_heldLock stays null and the command can be tried again.
bool HoldLock() {
  if (g_heldLock != nullptr) return true;
  bool missing = false;
  g_heldLock = TakeLock(kHoldWaitMs, &missing);
  return g_heldLock != nullptr;
}

bool ReleaseLock() {
  if (g_heldLock == nullptr) return false;
  GiveBack(g_heldLock);
  g_heldLock = nullptr;
  return true;
}

// Does its own logging and replying, as control never returns to HandleCopyData. The process ends
// even when the mutex was not had; the reply is then 0.
[[noreturn]] void ExitHoldingLock(const std::string& logPath) {
  bool missing = false;
  HANDLE lock = g_heldLock != nullptr ? g_heldLock : TakeLock(kHoldWaitMs, &missing);
  AppendLine(logPath,
             Stamp() + " command exit-holding-lock reply " + (lock != nullptr ? "1" : "0"));
  // Let the sender go on before the process ends; the mutex stays owned by
  // this thread and is abandoned when the process ends.
  ReplyMessage(lock != nullptr ? 1 : 0);
  ExitProcess(3);
}

// Null tells HandleCopyData that the value is no command, so a new command needs a case here as
// well as there. The exit command has none, being handled before the lookup.
const char* CommandName(ULONG_PTR command) {
  switch (command) {
    case kCommandWriteBlock:
      return "write-block";
    case kCommandWriteBytes:
      return "write-bytes";
    case kCommandHoldLock:
      return "hold-lock";
    case kCommandReleaseLock:
      return "release-lock";
    default:
      return nullptr;
  }
}

void WritePointerQuery(const std::string& path) {
  UINT wheelLines = 0, trails = 0;
  int mouseSpeed = 0;
  int mouse[3] = {};
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
  SystemParametersInfoA(SPI_GETMOUSETRAILS, 0, &trails, 0);
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &mouseSpeed, 0);
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  std::string text;
  text += "DoubleClickTime " + std::to_string(GetDoubleClickTime()) + "\r\n";
  // The setting for scrolling a whole page is the largest UINT, which the cast turns into -1.
  text += "WheelScrollLines " + std::to_string(static_cast<int>(wheelLines)) + "\r\n";
  text += "MouseTrails " + std::to_string(trails) + "\r\n";
  text += "MouseSpeed " + std::to_string(mouseSpeed) + "\r\n";
  text += "Mouse " + std::to_string(mouse[0]) + " " + std::to_string(mouse[1]) + " " +
          std::to_string(mouse[2]) + "\r\n";
  text += "SwapButton " + std::to_string(GetSystemMetrics(SM_SWAPBUTTON)) + "\r\n";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

bool HandleCommandLine(const char* commandLine) {
  static const char kQuery[] = "--query-pointer ";
  if (commandLine == nullptr) return false;
  while (*commandLine == ' ') ++commandLine;
  // The compared text includes the space after the option but not the closing zero, so the option
  // without a file does not match.
  if (std::strncmp(commandLine, kQuery, sizeof kQuery - 1) != 0) return false;
  std::string path = commandLine + sizeof kQuery - 1;
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = path.substr(1, path.size() - 2);
  }
  WritePointerQuery(path);
  return true;
}

void LogSection(const std::string& logPath, UINT message) {
  std::int32_t current = 0;
  bool missing = false;
  const bool read = WithSection(FILE_MAP_READ, kSectionWaitMs, &missing,
                                [&](unsigned char* view) { std::memcpy(&current, view, 4); });
  const std::string value = read ? std::to_string(current) : missing ? "none" : "locked";
  AppendLine(logPath, Stamp() + " section " + std::to_string(message) + " CurrentProfile " + value);
}

bool HandleCopyData(HWND, const COPYDATASTRUCT* data, const std::string& logPath, LRESULT* reply) {
  if (data == nullptr) return false;
  if (data->dwData == kCommandExitHoldingLock) ExitHoldingLock(logPath);
  const char* name = CommandName(data->dwData);
  if (name == nullptr) return false;
  bool done = false;
  switch (data->dwData) {
    case kCommandWriteBlock:
      done = WriteBlock(data);
      break;
    case kCommandWriteBytes:
      done = WriteBytes(data);
      break;
    case kCommandHoldLock:
      done = HoldLock();
      break;
    case kCommandReleaseLock:
      done = ReleaseLock();
      break;
    default:
      break;
  }
  // Stamped after the work, so the time includes any wait for the mutex.
  AppendLine(logPath, Stamp() + " command " + name + " reply " + (done ? "1" : "0"));
  *reply = done ? 1 : 0;
  return true;
}

}  // namespace customizer
