/*
 * Switches to the profile whose game runs in the foreground. CheckGameProfile goes from the
 * foreground window to its process ID, finds that ID in a process snapshot and hands the
 * lowercased executable name to FindGameProfile, which compares it with the profiles' GameFile
 * fields as cut down by GameFileName. If there is no foreground window, snapshot or matching
 * process, the current profile stays.
 */
#include "shell/GameProfile.h"

#include <cctype>
#include <cstring>

#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// strnlen stops at the field's size, so a field filled to its last byte needs no terminator. "
// C:\Games\play.exe " gives "play.exe".
std::string GameFileName(const char* field, std::size_t size) {
  std::string text(field, strnlen(field, size));
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
  const std::size_t separator = text.find_last_of("\\/");
  if (separator != std::string::npos) return text.substr(separator + 1);
  // Reached only without a separator: "C:play.exe" gives "play.exe".
  if (text.size() >= 2 && text[1] == ':') return text.substr(2);
  return text;
}

int FindGameProfile(const ProfileData& block, const char* exeName, plat::ProcessList& system) {
  for (int i = 0; i < kProfileCount; ++i) {
    const char* field = block.Profiles[i].GameFile;
    const std::string game = GameFileName(field, sizeof block.Profiles[i].GameFile);
    if (!game.empty() && system.SameNameIgnoringCase(game.c_str(), exeName)) return i;
  }
  return -1;
}

void CMonitorWnd::CheckGameProfile() {
  const plat::WindowHandle foreground = platform_.windows.Foreground();
  if (foreground == 0) return;
  const std::uint32_t processId = platform_.windows.ProcessIdOf(foreground);

  const plat::ObjectHandle snapshot = platform_.processes.Snapshot();
  if (snapshot == 0) return;
  plat::ProcessEntry entry;
  bool found = platform_.processes.First(snapshot, entry);
  while (found && entry.processId != processId) found = platform_.processes.Next(snapshot, entry);
  int match = -1;
  if (found) {
    entry.exeFile[sizeof entry.exeFile - 1] = '\0';
    std::string name(entry.exeFile);
    // tolower is defined only for unsigned char values and EOF, hence the cast before the call.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    match = FindGameProfile(*workingBlock_, name.c_str(), platform_.processes);
  }
  // Closed on both paths, found or not, and before the switch starts its own work.
  platform_.processes.Close(snapshot);
  if (match >= 0 && match != workingBlock_->CurrentProfile) SwitchProfile(match);
}
