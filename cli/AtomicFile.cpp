/*
 * Writes the text under a random name beside the target, then moves it into place, and turns a
 * failure of either step into a message for the caller.
 */
#include "cli/AtomicFile.h"

#include <cstdio>
#include <random>

#include "platform/DurableFiles.h"

namespace {

// Beside the target, so that the rename stays on one file system.
std::string TemporaryPathFor(const std::string& target) {
  std::random_device random;
  // The suffix takes 13 characters and a zero, as in ".0000beef.tmp".
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  return target + suffix;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, bool overwrite,
                         std::string& error) {
  const std::string temporary = TemporaryPathFor(path);
  if (!plat::WriteNewFileToDisk(temporary, text)) {
    error = "cannot write " + temporary;
    return false;
  }
  // The move itself decides whether a target exists; a test beforehand could miss one made in
  // between.
  const plat::MoveResult moved = plat::MoveFileIntoPlace(temporary, path, overwrite);
  if (moved == plat::MoveResult::Moved) return true;
  plat::RemoveFile(temporary);
  error = moved == plat::MoveResult::TargetExists ? path + " exists; give --force to replace it"
                                                  : "cannot rename the new file to " + path;
  return false;
}
