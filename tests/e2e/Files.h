// File and folder helpers over Win32, for laying out program folders.
#pragma once

#include <string>

namespace e2e {

std::string JoinPath(const std::string& folder, const std::string& relative);
bool FileExists(const std::string& path);
// The whole file, or the empty text when it cannot be read.
std::string ReadFileText(const std::string& path);
bool WriteFileText(const std::string& path, const std::string& text);
bool CopyTree(const std::string& from, const std::string& to);
// Retries for a while: files of a process that is just ending stay locked.
bool RemoveTree(const std::string& path);
// A new, empty folder under the user's temporary folder.
std::string MakeTempFolder(const std::string& prefix);
// The folder of this test program.
std::string ProgramDirectory();

}  // namespace e2e
