// Sets of profile files and config.ini values laid into a program folder, and
// the block that the monitor must load from them.
#pragma once

#include <optional>
#include <string>

#include "ExpectedBlock.h"
#include "ProgramFolder.h"

namespace e2e {

struct FolderProfiles {
  // config\Default<i>.gmp; none = the file is missing.
  std::optional<ProfileFile> files[layout::kProfileCount];
  // The keys of section "Setting" of config.ini; none = the key is absent.
  std::optional<std::int32_t> currentProfile, mouseType, mouseColor;
  bool configFile = true;  // false: no config.ini at all

  // Writes config.ini and the profile files present, removes the others.
  void Lay(ProgramFolder& folder) const;
  // The block after start-up's LoadProfiles; the registry is what
  // ReadPointerSettings reads when CurrentProfile is 0 to 4.
  Bytes Expected(const PointerRegistry& registry) const;
};

// Pointer settings for the registry whose read the start-up apply leaves as
// it is (acceleration row 17, AccelerationFlag 1).
PointerRegistry QuietPointerRegistry();

// The profiles of the upload tests: on-board profiles with a user macro with
// two- and four-byte events, built-in shortcuts, a key combination, a
// program button, functions 21 and 22, CPI levels of 256 and more, the
// lighting variants, a missing file (defaults) and one of absent keys.
FolderProfiles UploadProfiles();

}  // namespace e2e
