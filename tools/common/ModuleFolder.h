// The folder of a loaded module (program or DLL), with its trailing
// backslash: the tools keep their files beside themselves.
#pragma once

#include <windows.h>

#include <string>

inline std::string ModuleFolder(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  std::string folder(path, length < MAX_PATH ? length : 0);
  const std::string::size_type slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// The file name of a module without folder and extension ("Brellcast").
inline std::string ModuleBaseName(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  std::string name(path, length < MAX_PATH ? length : 0);
  const std::string::size_type slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::string::size_type dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
