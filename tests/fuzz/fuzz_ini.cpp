// Any bytes as config.ini: every reader of the profile files and of
// config.ini runs over them, then a "Device" write must read back and change
// nothing any reader sees. The file is held in memory, so that it is parsed
// once rather than once per key read; the write changes the held file in
// place, and it must then be its text parsed afresh, index and all.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "inifiles/PortableProfileFiles.h"
#include "profiles/Config.h"
#include "profiles/IniFile.h"
#include "profiles/ProfileStore.h"

namespace {

// What the readers see in the file.
struct Seen {
  std::unique_ptr<ProfileRecord> profile = std::make_unique<ProfileRecord>();
  OsdSettings osd{};
  std::string message;
  std::int32_t currentProfile = 0;
  char cut[5] = {};
};

Seen ReadEverything(plat::ProfileFiles& files, const IniFile& ini, const std::string& folder) {
  Seen seen;
  std::memset(seen.profile.get(), 0, sizeof(ProfileRecord));
  ReadProfileFile(*seen.profile, files, ini.Path());
  LoadOsdSettings(files, folder, seen.osd);
  seen.message = ini.GetString("OSDData", "Message", "fallback  ");
  seen.currentProfile = ini.GetInt("Setting", "CurrentProfile", -1);
  std::memset(seen.cut, 'x', sizeof seen.cut);
  const std::uint32_t length = files.GetString(ini.Path().c_str(), "Setting", "GameFile", "\"q\"",
                                               seen.cut, sizeof seen.cut - 1);
  if (length > 3 || seen.cut[length] != '\0' || seen.cut[4] != 'x') abort();
  return seen;
}

bool SameSeen(const Seen& a, const Seen& b) {
  return std::memcmp(a.profile.get(), b.profile.get(), sizeof(ProfileRecord)) == 0 &&
         std::memcmp(&a.osd, &b.osd, sizeof a.osd) == 0 && a.message == b.message &&
         a.currentProfile == b.currentProfile && std::memcmp(a.cut, b.cut, sizeof a.cut) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = "C:\\Monitor\\";
  const std::string path = ConfigFilePath(folder);
  plat::PortableProfileFiles files;
  files.KeepFilesInMemory();
  files.PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
  const IniFile ini(files, path);
  const Seen before = ReadEverything(files, ini, folder);

  if (!ini.WriteInt("Setting", "Device", 1)) abort();
  if (ini.GetInt("Setting", "Device", -1) != 1) abort();
  if (!SameSeen(before, ReadEverything(files, ini, folder))) abort();

  // The write changed the held file in place, parsing only the lines it
  // wrote: it must be its text parsed afresh, index and all.
  const std::shared_ptr<const plat::IniDocument> held = files.HeldDocument(path);
  if (held == nullptr || !(*held == plat::IniDocument(held->Bytes()))) abort();
  return 0;
}
