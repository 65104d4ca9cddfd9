#include "cli/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Beside the target, so that the rename stays on one file system.
fs::path TemporaryPathFor(const fs::path& target) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  fs::path temporary = target;
  temporary += suffix;
  return temporary;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, bool overwrite,
                         std::string& error) {
  const fs::path target(path);
  std::error_code code;
  if (!overwrite && fs::exists(target, code)) {
    error = path + " exists; give --force to replace it";
    return false;
  }
  const fs::path temporary = TemporaryPathFor(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      fs::remove(temporary, code);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  fs::rename(temporary, target, code);
  if (code) {
    fs::remove(temporary, code);
    error = "cannot rename the new file to " + path;
    return false;
  }
  return true;
}
