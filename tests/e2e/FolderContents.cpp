/*
 * Reads a folder tree into a map from relative path to bytes and compares two such maps as text.
 * ReadInto calls itself for subfolders and fills one shared map, carrying the real folder path and
 * the relative prefix side by side. The comparison looks up the earlier names in the later map
 * first, then reports names only the later one has.
 */
#include "FolderContents.h"

#include <windows.h>

#include "Files.h"

namespace e2e {

namespace {

void ReadInto(const std::string& folder, const std::string& prefix, FolderContents* contents) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    // These entries are the folder itself and its parent; following them would never end.
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ReadInto(JoinPath(folder, name), prefix + name + "\\", contents);
    } else {
      (*contents)[prefix + name] = ReadFileText(JoinPath(folder, name));
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

}  // namespace

FolderContents ReadFolderContents(const std::string& folder) {
  FolderContents contents;
  ReadInto(folder, "", &contents);
  return contents;
}

std::string FolderDifferences(const FolderContents& before, const FolderContents& after,
                              const std::function<bool(const std::string&)>& ignored) {
  std::string differences;
  for (const auto& [name, bytes] : before) {
    if (ignored(name)) continue;
    const auto now = after.find(name);
    if (now == after.end()) {
      differences += "removed " + name + "\n";
    } else if (now->second != bytes) {
      differences += "changed " + name + "\n";
    }
  }
  for (const auto& [name, bytes] : after) {
    if (!ignored(name) && before.count(name) == 0) differences += "added " + name + "\n";
  }
  return differences;
}

}  // namespace e2e
