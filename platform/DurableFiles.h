// Files written so that they survive a power loss and never replace another
// program's file by accident. Paths are narrow strings in the system's own
// encoding (the ANSI code page on Windows), passed to the system unchanged.
#pragma once

#include <string>

namespace plat {

// Creates a new file at path (failing when one exists), writes the bytes and
// flushes them to the disk before it closes the file. A file it created and
// could not write in full is removed again.
bool WriteNewFileToDisk(const std::string& path, const std::string& bytes);

enum class MoveResult { Moved, TargetExists, Failed };

// Renames `from` to `to` in one step. An existing `to` is replaced only when
// `replace`; otherwise the rename fails with TargetExists, even for a file
// made an instant before. The rename reaches the disk before this returns.
MoveResult MoveFileIntoPlace(const std::string& from, const std::string& to, bool replace);

bool RemoveFile(const std::string& path);

// Makes the folder (not its parents); true also when it exists already.
bool MakeFolder(const std::string& path);

}  // namespace plat
