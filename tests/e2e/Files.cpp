/*
 * Lays out, copies and deletes folder trees through the ANSI Win32 calls, and reads and writes
 * whole files as raw bytes. CopyTree and RemoveTreeOnce walk a folder the same way, recursing into
 * subfolders and building child paths with JoinPath. Failure is reported by the return value,
 * false or an empty text.
 */
#include "Files.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace e2e {

std::string JoinPath(const std::string& folder, const std::string& relative) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + relative;
  return folder + "\\" + relative;
}

bool FileExists(const std::string& path) {
  // True for folders as well as files, which RemoveTreeOnce relies on.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

bool CopyTree(const std::string& from, const std::string& to) {
  // An existing target is accepted and merged into. Only the last folder level is created, so the
  // parent must exist.
  if (!CreateDirectoryA(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(JoinPath(from, "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool copied = true;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string source = JoinPath(from, name);
    const std::string target = JoinPath(to, name);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The call stands before copied so that an earlier failure does not short-circuit it; the
      // remaining entries are still copied.
      copied = CopyTree(source, target) && copied;
    } else {
      copied = CopyFileA(source.c_str(), target.c_str(), FALSE) && copied;
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return copied;
}

namespace {

bool RemoveTreeOnce(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(JoinPath(path, "*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = JoinPath(path, name);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeOnce(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &entry));
    // The search handle must be closed first, since an open one keeps the folder from being
    // removed.
    FindClose(search);
  }
  // Failed child deletions need no tracking: they leave the folder non-empty, so its removal
  // fails. A path that is already gone counts as removed.
  return RemoveDirectoryA(path.c_str()) || !FileExists(path);
}

}  // namespace

bool RemoveTree(const std::string& path) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (RemoveTreeOnce(path)) return true;
    Sleep(100);
  }
  return false;
}

std::string MakeTempFolder(const std::string& prefix) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  char longTemp[MAX_PATH] = {};
  // Expands short 8.3 names, and falls back to the path as given.
  if (GetLongPathNameA(temp, longTemp, MAX_PATH) == 0) lstrcpynA(longTemp, temp, MAX_PATH);
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string path =
        JoinPath(longTemp, prefix + std::to_string(GetCurrentProcessId()) + "_" +
                               std::to_string(GetTickCount()) + "_" + std::to_string(attempt));
    // Creation fails for an existing name, so success proves the folder is new.
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
  }
  return std::string();
}

std::string ProgramDirectory() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace e2e
