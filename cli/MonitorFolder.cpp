/*
 * Finds the monitor's folder, builds the paths of the files in it and reads such files whole.
 */
#include "cli/MonitorFolder.h"

#include <cstdio>

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

bool MonitorFolder(plat::PeerWindows* windows, plat::WindowHandle monitor,
                   const std::string& given, std::string& folder, std::ostream& err) {
  // A folder given by the user wins over the running monitor and is taken as it stands, without a
  // look at the disk.
  if (!given.empty()) {
    folder = given;
    return true;
  }
  if (windows != nullptr && monitor != 0) folder = windows->ProgramFolderOf(monitor);
  if (!folder.empty()) return true;
  err << "The monitor's folder cannot be found (no running monitor, or its program file "
         "cannot be named); give it with --folder.\n";
  return false;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // With no folder the bare name remains, which is relative to the current directory.
  if (folder.empty()) return name;
  const char last = folder.back();
  // Either slash counts as an ending on both systems, so no second separator is added.
  if (last == '\\' || last == '/') return folder + name;
  return folder + kSeparator + name;
}

std::string ProfilePathIn(const std::string& folder, int index) {
  return InFolder(InFolder(folder, "config"), "Default" + std::to_string(index) + ".gmp");
}

std::string ConfigPathIn(const std::string& folder) { return InFolder(folder, "config.ini"); }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart. After an error
  // `bytes` holds the part read so far.
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}
