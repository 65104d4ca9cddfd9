/*
 * Builds paths under the user's local application data folder, writes and prunes the minidumps
 * there, and keeps the restart record beside them. Resolve comes first: until it has filled
 * folder_, the dump and record methods do nothing or return an empty result. The two writers
 * create the folder through MakeFolder, while reading and pruning take it as they find it. Names
 * are joined by PathInFolder, which fails rather than cut a path that is too long.
 */
#include "platform/win32/Win32CrashFiles.h"

#include <shlobj.h>

namespace plat::win32 {
namespace {

constexpr char kProgramFolder[] = "\\QMX Monitor";
constexpr char kDumpFolder[] = "\\CrashDumps";
constexpr char kDumpPattern[] = "monitor-*.dmp";
constexpr char kRestartRecord[] = "restarts.txt";
// Bounds the record in both directions: a longer file is read only up to here.
constexpr std::size_t kRecordSize = 512;
// Each pass deletes one dump; more than a full folder's worth means a
// deletion keeps failing.
constexpr int kMostPrunePasses = 64;

// Appends `text` at `length`; false when it does not fit.
bool Append(char (&path)[MAX_PATH], std::size_t& length, const char* text) {
  for (; *text != '\0'; ++text) {
    // One place is kept for the terminator, so at most MAX_PATH - 1 characters fit. A false return
    // can leave the text unterminated, and the caller must then discard it.
    if (length + 1 >= MAX_PATH) return false;
    path[length++] = *text;
  }
  path[length] = '\0';
  return true;
}

std::size_t Length(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Append's result is ignored because the sources are themselves MAX_PATH arrays, so their text
// fits.
void Copy(const char* from, char (&to)[MAX_PATH]) {
  std::size_t length = 0;
  to[0] = '\0';
  Append(to, length, from);
}

}  // namespace

bool CrashFiles::Resolve() {
  char base[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base))) return false;
  std::size_t length = 0;
  // Put together in a local buffer and copied only when complete, so a failure never leaves half a
  // path in folder_ for Resolved() to accept.
  char folder[MAX_PATH] = {};
  if (!Append(folder, length, base) || !Append(folder, length, kProgramFolder) ||
      !Append(folder, length, kDumpFolder)) {
    return false;
  }
  Copy(folder, folder_);
  return true;
}

bool CrashFiles::MakeFolder() {
  char parent[MAX_PATH];
  Copy(folder_, parent);
  // Cuts "\CrashDumps", 11 characters without the terminator that sizeof counts, to leave the
  // parent. CreateDirectoryA makes one level only, so the parent has to come first. Callers check
  // Resolved() before this, since an empty folder_ would make the index wrap.
  parent[Length(folder_) - (sizeof kDumpFolder - 1)] = '\0';
  ::CreateDirectoryA(parent, nullptr);
  // The parent's result is not looked at: if it could not be made, this call fails too.
  return ::CreateDirectoryA(folder_, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CrashFiles::PathInFolder(const char* name, char (&path)[MAX_PATH]) const {
  std::size_t length = 0;
  path[0] = '\0';
  return Append(path, length, folder_) && Append(path, length, "\\") && Append(path, length, name);
}

bool CrashFiles::WriteDump(decltype(&::MiniDumpWriteDump) writeDump, EXCEPTION_POINTERS* exception) {
  if (!Resolved() || writeDump == nullptr || !MakeFolder()) return false;
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  const crash::DumpTime time{local.wYear, local.wMonth,  local.wDay,
                             local.wHour, local.wMinute, local.wSecond};
  char name[MAX_PATH];
  char path[MAX_PATH];
  // A length of 0 from FormatDumpName means that no name was made.
  if (crash::FormatDumpName(time, ::GetCurrentProcessId(), name, sizeof name) == 0 ||
      !PathInFolder(name, path)) {
    return false;
  }
  HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  MINIDUMP_EXCEPTION_INFORMATION where;
  where.ThreadId = ::GetCurrentThreadId();
  where.ExceptionPointers = exception;
  where.ClientPointers = FALSE;
  // Without an exception the dump is still written, just with no exception record in it.
  const BOOL written = writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file,
                                 MiniDumpNormal, exception != nullptr ? &where : nullptr,
                                 nullptr, nullptr);
  ::CloseHandle(file);
  // A partial dump is removed, or PruneDumps would count it and could delete a complete older one
  // in its favour.
  if (!written) ::DeleteFileA(path);
  return written != FALSE;
}

void CrashFiles::PruneDumps() {
  if (!Resolved()) return;
  char pattern[MAX_PATH];
  if (!PathInFolder(kDumpPattern, pattern)) return;
  // Each pass searches the folder afresh and deletes the single oldest dump. With two too many,
  // the first two passes delete one each and the third finds the count within kDumpsKept and
  // returns.
  for (int pass = 0; pass < kMostPrunePasses; ++pass) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    int dumps = 0;
    char oldest[MAX_PATH] = {};
    do {
      // In a do-while loop, continue goes to the condition, so the search still moves on.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      // The pattern lets anything stand between its two ends, so names that IsDumpName refuses are
      // neither counted nor deleted.
      if (!crash::IsDumpName(found.cFileName)) continue;
      ++dumps;
      if (oldest[0] == '\0' || crash::DumpIsOlder(found.cFileName, oldest)) {
        Copy(found.cFileName, oldest);
      }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    if (dumps <= crash::kDumpsKept) return;
    char path[MAX_PATH];
    if (!PathInFolder(oldest, path) || !::DeleteFileA(path)) return;
  }
}

crash::RestartHistory CrashFiles::ReadRestartRecord() {
  char path[MAX_PATH];
  // An unresolved folder, a missing file and one that cannot be opened all give an empty history.
  if (!Resolved() || !PathInFolder(kRestartRecord, path)) return {};
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char text[kRecordSize];
  DWORD read = 0;
  // A failed read is parsed as zero bytes. The buffer is not terminated, so the parser gets the
  // length.
  if (!::ReadFile(file, text, sizeof text, &read, nullptr)) read = 0;
  ::CloseHandle(file);
  return crash::ParseRestartRecord(text, read);
}

void CrashFiles::WriteRestartRecord(const crash::RestartHistory& history, std::uint64_t now,
                                    const char* outcome) {
  char path[MAX_PATH];
  if (!Resolved() || !MakeFolder() || !PathInFolder(kRestartRecord, path)) return;
  char text[kRecordSize];
  // Formatted before the file is opened, because CREATE_ALWAYS empties the old record at once.
  const std::size_t length = crash::FormatRestartRecord(history, now, outcome, text, sizeof text);
  if (length == 0) return;
  HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  ::CloseHandle(file);
}

std::uint64_t SecondsSince1970() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  // FILETIME counts 100 ns units since 1601, split into two halves. For example,
  // 116444736000000000 ticks are 11644473600 seconds, which gives 0, the start of 1970.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr std::uint64_t kTicksPerSecond = 10000000;
  constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600;
  return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

}  // namespace plat::win32
