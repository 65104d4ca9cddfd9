// What a crash of the monitor leaves in the user's folder
// %LOCALAPPDATA%\QMX Monitor\CrashDumps: the minidumps and the restart
// record (restarts.txt). The folder is the user's, not the program folder's:
// the crash tests empty it before and after they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

std::string CrashFolder();
// The dumps' file names, oldest first by name.
std::vector<std::string> CrashDumps();
// Whether the file begins with the minidump signature "MDMP".
bool IsMinidump(const std::string& path);
// The record's text; empty when there is none.
std::string RestartRecord();
void WriteRestartRecord(const std::string& text);
// The times of the record's restarts line.
std::vector<std::uint64_t> RecordedRestarts();
// Deletes every file of the folder.
void EmptyCrashFolder();

}  // namespace e2e
