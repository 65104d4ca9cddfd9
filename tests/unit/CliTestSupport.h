// Running the qmxprofile command line in-process, and scratch files for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/MonitorAccess.h"

namespace cli_test {

struct Run {
  int exitCode;
  std::string out;
  std::string err;
};

// qmxprofile with these arguments (without the program name); with
// `monitor`, as on Windows, where it reaches the running monitor.
Run Qmxprofile(const std::vector<std::string>& arguments, MonitorAccess* monitor = nullptr);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace cli_test
