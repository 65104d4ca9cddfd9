/*
 * Runs the qmxprofile command line inside the test process and returns its exit code and both
 * outputs as strings, with helpers that read and write files byte for byte in a throwaway folder.
 */
#include "CliTestSupport.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/Commands.h"

namespace cli_test {

Run Qmxprofile(const std::vector<std::string>& arguments, MonitorAccess* monitor) {
  std::vector<const char*> argv{"qmxprofile"};
  // These pointers point into the strings of `arguments`, which outlive the call.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  const int code = RunQmxProfile(static_cast<int>(argv.size()), argv.data(), out, err, monitor);
  return {code, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmxprofile-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs this writable string.
  path_ = mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace cli_test
