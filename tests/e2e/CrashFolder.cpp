/*
 * Lets the tests list, check and clear the files in the crash folder under the user's local
 * application data, and read or preset the restart record kept there. Paths are built from
 * CrashFolder, so readers and writers meet in the same place.
 */
#include "CrashFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace e2e {

std::string CrashFolder() {
  char base[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base);
  return std::string(base) + "\\QMX Monitor\\CrashDumps";
}

namespace {

// Gives bare names, without the folder, and leaves out subfolders. They are sorted because the
// search promises no order; a missing folder gives an empty list.
std::vector<std::string> FilesMatching(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((CrashFolder() + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> CrashDumps() { return FilesMatching("*.dmp"); }

bool IsMinidump(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char signature[4] = {};
  file.read(signature, sizeof signature);
  // A file shorter than four bytes fails the count check.
  return file.gcount() == 4 && std::string(signature, 4) == "MDMP";
}

// A missing file reads as empty text, the same as an empty record.
std::string RestartRecord() {
  std::ifstream file(CrashFolder() + "\\restarts.txt", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteRestartRecord(const std::string& text) {
  // Replaces the whole record, and binary mode keeps the line ends as given. The folder must exist
  // already, since opening the stream does not create it.
  std::ofstream file(CrashFolder() + "\\restarts.txt", std::ios::binary | std::ios::trunc);
  file << text;
}

std::vector<std::uint64_t> RecordedRestarts() {
  std::istringstream lines(RestartRecord());
  std::string line;
  std::vector<std::uint64_t> times;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    // "restarts 100 200" gives 100 and 200. Lines with another first word are skipped, and a word
    // that is not a number ends its line.
    if (!(words >> first) || first != "restarts") continue;
    std::uint64_t time;
    while (words >> time) times.push_back(time);
  }
  return times;
}

void EmptyCrashFolder() {
  // The names are collected before the first deletion, so the search never runs over a changing
  // folder.
  for (const std::string& name : FilesMatching("*")) {
    DeleteFileA((CrashFolder() + "\\" + name).c_str());
  }
}

}  // namespace e2e
