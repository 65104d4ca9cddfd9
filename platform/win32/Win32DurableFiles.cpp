// Durable writes and renames with the ANSI functions, so that a name means
// the same file here as in every other program that opens it.
#include "platform/DurableFiles.h"
#include "platform/win32/Win32Api.h"

namespace plat {

bool WriteNewFileToDisk(const std::string& path, const std::string& bytes) {
  // CREATE_NEW fails when the name is taken, so neither the write nor the clean-up below can touch
  // a file that was there before.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  std::size_t done = 0;
  while (written && done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    // WriteFile takes a 32-bit count, so large data goes in pieces of 256 MiB: 600 MiB are written
    // as 256, 256 and 88.
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    // A write that succeeds with no bytes counts as a failure, or the loop would never end.
    written = ::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) != FALSE && wrote > 0;
    done += wrote;
  }
  written = written && ::FlushFileBuffers(file) != FALSE;
  // CloseHandle stands first so that it runs even when the write has failed.
  written = ::CloseHandle(file) != FALSE && written;
  if (!written) ::DeleteFileA(path.c_str());
  return written;
}

MoveResult MoveFileIntoPlace(const std::string& from, const std::string& to, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
  if (::MoveFileExA(from.c_str(), to.c_str(), flags) != FALSE) return MoveResult::Moved;
  const DWORD error = ::GetLastError();
  // An existing target is told apart only when replacing was not asked for.
  if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
    return MoveResult::TargetExists;
  }
  return MoveResult::Failed;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool MakeFolder(const std::string& path) {
  if (::CreateDirectoryA(path.c_str(), nullptr) != FALSE) return true;
  // A folder that already exists is a success, a file of that name is not. Missing parents are not
  // created.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace plat
