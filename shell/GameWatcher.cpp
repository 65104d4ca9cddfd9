/*
 * Works out which profile the foreground program calls for, and leaves the switching to the
 * caller. ProfileToSwitchTo follows the foreground window to its process and executable name, and
 * FindGameProfile matches that name against the file names GameFileName takes from the profiles.
 */
#include "shell/GameWatcher.h"

#include <cctype>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string GameFileName(const char* field, std::size_t size) {
  std::string text(field, strnlen(field, size));
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
  // Either slash counts, and the last one wins. A text that ends in one gives an empty name, which
  // FindGameProfile skips.
  const std::size_t separator = text.find_last_of("\\/");
  if (separator != std::string::npos) return text.substr(separator + 1);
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

// -1 covers every case without a switch: no foreground window, no snapshot, no such process, no
// matching game, or a match that is current already.
int GameWatcher::ProfileToSwitchTo(const ProfileData& block) {
  const plat::WindowHandle foreground = windows_.Foreground();
  if (foreground == 0) return -1;
  const std::uint32_t processId = windows_.ProcessIdOf(foreground);

  const plat::ObjectHandle snapshot = processes_.Snapshot();
  if (snapshot == 0) return -1;
  plat::ProcessEntry entry;
  bool found = processes_.First(snapshot, entry);
  while (found && entry.processId != processId) found = processes_.Next(snapshot, entry);
  int match = -1;
  if (found) {
    entry.exeFile[sizeof entry.exeFile - 1] = '\0';
    std::string name(entry.exeFile);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    match = FindGameProfile(block, name.c_str(), processes_);
  }
  processes_.Close(snapshot);
  // If profiles 1 and 3 name the same game, the match is 1, so the result is 1 even while 3 is
  // current.
  return match >= 0 && match != block.CurrentProfile ? match : -1;
}
