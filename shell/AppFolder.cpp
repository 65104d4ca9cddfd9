#include "shell/AppFolder.h"

std::string AppFolderFromModulePath(const std::string& modulePath) {
  const std::size_t lastSeparator = modulePath.find_last_of("\\/");
  if (lastSeparator != std::string::npos) return modulePath.substr(0, lastSeparator + 1);
  // A bare "C:name" keeps its drive; a bare name has no folder.
  if (modulePath.size() >= 2 && modulePath[1] == ':') return modulePath.substr(0, 2);
  return std::string();
}

bool OpensCustomizerAtStart(const char* commandTail) {
  return commandTail != nullptr && commandTail[0] == '1';
}
