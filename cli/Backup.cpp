/*
 * Copies the monitor's files into a backup folder and puts them back, numbering them by entry: 0
 * to 4 are the profiles, 5 is config.ini. Both commands loop over that number to pair a name in
 * the backup with a path in the monitor's folder. Backup writes through a batch that deletes its
 * files again unless committed, with the manifest last. Restore first verifies the whole backup in
 * memory, then writes the files and, unless offline, gives the profiles to the monitor in a single
 * edit.
 */
#include "cli/Backup.h"

#include <memory>
#include <vector>

#include "cli/AtomicFile.h"
#include "cli/CustomizerSession.h"
#include "cli/ExitCodes.h"
#include "cli/MonitorFolder.h"
#include "cli/ProfileCheck.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileLoad.h"
#include "cli/Sha256.h"
#include "platform/DurableFiles.h"
#include "inifiles/IniDocument.h"

#ifndef QMXPROFILE_VERSION
// Stands in when the build passes no version. ReadBackup asks just for a string here, so such a
// manifest can still be restored.
#define QMXPROFILE_VERSION "unknown"
#endif

namespace {

constexpr int kConfigEntry = kProfileCount;  // after the five profiles

// The names in the backup folder: Default0.gmp to Default4.gmp, config.ini.
std::string BackupName(int entry) {
  return entry == kConfigEntry ? "config.ini" : "Default" + std::to_string(entry) + ".gmp";
}

std::string SourcePath(const std::string& folder, int entry) {
  return entry == kConfigEntry ? ConfigPathIn(folder) : ProfilePathIn(folder, entry);
}

// The inverse of BackupName, by exact comparison: "Default2.gmp" gives 2, while "default2.gmp" or
// a name with a folder in it gives -1. Manifest names are thereby limited to the six fixed ones
// before they become part of a path.
int EntryOfName(const std::string& name) {
  for (int entry = 0; entry <= kConfigEntry; ++entry) {
    if (BackupName(entry) == name) return entry;
  }
  return -1;
}

// The files of a backup that passed its manifest, by entry; absent ones
// were missing from the monitor's folder when the backup was made.
struct BackupFiles {
  // Test present before using bytes: ReadBackup fills bytes first and sets present after size and
  // hash have matched.
  bool present[kConfigEntry + 1] = {};
  std::string bytes[kConfigEntry + 1];
};

// Writes files in order and, unless told that all went well, removes those
// it wrote again.
class FileBatch {
 public:
  // Runs on each return from Backup, so an error at a later entry takes back the earlier ones
  // without cleanup code at that return.
  ~FileBatch() {
    if (committed_) return;
    for (const std::string& path : written_) plat::RemoveFile(path);
  }
  // A path is noted after its write succeeded. A write refused because the file exists is
  // therefore not noted, and the destructor leaves that existing file alone.
  bool Write(const std::string& path, const std::string& bytes, bool replace, std::string& error) {
    if (!WriteFileAtomically(path, bytes, replace, error)) return false;
    written_.push_back(path);
    return true;
  }
  void Commit() { committed_ = true; }

 private:
  std::vector<std::string> written_;
  bool committed_ = false;
};

// Fills files entry by entry, so after a false result it may be partly filled and must not be
// used.
bool ReadBackup(const std::string& dir, BackupFiles& files, std::ostream& err) {
  const std::string manifestPath = InFolder(dir, kManifestName);
  std::string text;
  if (!ReadWholeFile(manifestPath, text)) {
    err << manifestPath << ": cannot be read\n";
    return false;
  }
  Json manifest;
  JsonProblem problem;
  // The order matters: each key is looked up with contains before it is indexed, and its type is
  // tested before it is used. The version may be any string; it is not compared with this
  // program's.
  if (!ParseJsonText(text, manifest, problem) || !manifest.is_object() ||
      !manifest.contains("version") || !manifest["version"].is_string() ||
      !manifest.contains("files") || !manifest["files"].is_array()) {
    err << manifestPath << ": not a backup manifest (an object with \"version\" and \"files\")\n";
    return false;
  }
  for (const Json& file : manifest["files"]) {
    // An unsigned size rules out negative and fractional numbers, so the conversion to 64 bits
    // below keeps the value.
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string() ||
        !file.contains("size") || !file["size"].is_number_unsigned() || !file.contains("sha256") ||
        !file["sha256"].is_string()) {
      err << manifestPath << ": each file needs a name, a size and a sha256\n";
      return false;
    }
    const std::string name = file["name"].get<std::string>();
    const int entry = EntryOfName(name);
    // present doubles as the record of names already seen: a second "Default0.gmp" finds
    // present[0] set and is refused.
    if (entry < 0 || files.present[entry]) {
      err << manifestPath << ": " << name << " is not a file of a backup, or is listed twice\n";
      return false;
    }
    const std::string path = InFolder(dir, name);
    std::string& bytes = files.bytes[entry];
    if (!ReadWholeFile(path, bytes)) {
      err << path << ": listed in the manifest, but cannot be read\n";
      return false;
    }
    // The cheap size test comes first, so a file of the wrong length is refused without being
    // hashed.
    if (bytes.size() != file["size"].get<std::uint64_t>() ||
        Sha256Hex(bytes) != file["sha256"].get<std::string>()) {
      err << path << ": its size or SHA-256 differs from the manifest's\n";
      return false;
    }
    files.present[entry] = true;
  }
  return true;
}

// config.ini as in the backup, except for the mouse's connection, which
// belongs to the running monitor.
std::string ConfigWithCurrentDevice(const std::string& backup, const std::string& currentPath) {
  // Reads the file that is about to be replaced, so it has to run before the write. With Device 1
  // there and 0 in the backup, the restored text says 1. A negative value means there is no
  // current setting to keep, and the backup's text goes through unchanged.
  const ConfigValues current = LoadConfigValues(currentPath);
  if (current.device < 0) return backup;
  return plat::IniDocument(backup).WithValue("Setting", "Device", std::to_string(current.device));
}

}  // namespace

int Backup(plat::PeerWindows* windows, const BackupOptions& options, std::ostream& out,
           std::ostream& err) {
  const plat::WindowHandle monitor =
      windows != nullptr ? windows->Find(peer_title::kMonitor) : 0;
  std::string folder;
  if (!MonitorFolder(windows, monitor, options.folder, folder, err)) return exit_code::kUsage;
  if (!plat::MakeFolder(options.dir)) {
    err << options.dir << ": cannot be made\n";
    return exit_code::kUsage;
  }
  Json manifest = Json::object();
  manifest["program"] = "qmxprofile";
  manifest["version"] = QMXPROFILE_VERSION;
  manifest["files"] = Json::array();
  FileBatch batch;
  for (int entry = 0; entry <= kConfigEntry; ++entry) {
    std::string bytes;
    // A missing source is no error: the entry stays out of the manifest, and a later restore
    // leaves that file of the monitor's folder as it is.
    if (!ReadWholeFile(SourcePath(folder, entry), bytes)) {
      out << "Not in " << folder << ": " << SourcePath(folder, entry) << " (not backed up)\n";
      continue;
    }
    std::string error;
    if (!batch.Write(InFolder(options.dir, BackupName(entry)), bytes, options.force, error)) {
      err << error << "; no backup made\n";
      return exit_code::kProblem;
    }
    manifest["files"].push_back(
        {{"name", BackupName(entry)}, {"size", bytes.size()}, {"sha256", Sha256Hex(bytes)}});
  }
  std::string error;
  // Written last, so that it lists just the files that were written, with sizes and hashes of the
  // bytes in memory.
  if (!batch.Write(InFolder(options.dir, kManifestName), manifest.dump(2) + "\n", options.force,
                   error)) {
    err << error << "; no backup made\n";
    return exit_code::kProblem;
  }
  batch.Commit();
  out << "Backed up " << manifest["files"].size() << " files of " << folder << " into "
      << options.dir << '\n';
  return exit_code::kDone;
}

int Restore(MonitorAccess* access, plat::PeerWindows* windows, const BackupOptions& options,
            std::ostream& out, std::ostream& err) {
  auto files = std::make_unique<BackupFiles>();
  if (!ReadBackup(options.dir, *files, err)) return exit_code::kProblem;
  bool problems = false;
  // Goes through every profile before refusing, so that one run shows all the problems. With
  // --force they are still printed but no longer stop the restore.
  for (int entry = 0; entry < kProfileCount; ++entry) {
    if (!files->present[entry]) continue;
    const std::string path = InFolder(options.dir, BackupName(entry));
    for (const CheckProblem& problem : CheckProfileFile(path)) {
      err << ProblemText(path, problem) << '\n';
      problems = true;
    }
  }
  if (problems && !options.force) {
    err << "Refused: the monitor would not take these files as written (give --force to "
           "restore them all the same). Nothing written.\n";
    return exit_code::kProblem;
  }

  plat::WindowHandle monitor = windows != nullptr ? windows->Find(peer_title::kMonitor) : 0;
  // Files changed under a running monitor would not reach its shared block, so --offline is
  // refused while its window is found.
  if (options.offline && monitor != 0) {
    err << "A monitor is running: restore without --offline, so that it gets the profiles, or "
           "close it first. Nothing written.\n";
    return exit_code::kProblem;
  }
  if (!options.offline) {
    if (access == nullptr) {
      err << "Without a running monitor only --offline can restore.\n";
      return exit_code::kUsage;
    }
    const int ready = CheckCustomizerCanRun(*access, monitor, err);
    if (ready != exit_code::kDone) return ready;
  }
  std::string folder;
  if (!MonitorFolder(windows, monitor, options.folder, folder, err)) return exit_code::kUsage;
  // Made before the first write, so that a failure here leaves the monitor's files untouched.
  if (!plat::MakeFolder(InFolder(folder, "config"))) {
    err << InFolder(folder, "config") << ": cannot be made; nothing written\n";
    return exit_code::kProblem;
  }

  for (int entry = 0; entry <= kConfigEntry; ++entry) {
    if (!files->present[entry]) continue;
    const std::string target = SourcePath(folder, entry);
    // Both cases write bytes that passed the manifest. Offline, config.ini goes back exactly as
    // saved; live, target still holds the current file when its Device is read.
    const std::string bytes = entry == kConfigEntry && !options.offline
                                  ? ConfigWithCurrentDevice(files->bytes[entry], target)
                                  : files->bytes[entry];
    std::string error;
    if (!WriteFileAtomically(target, bytes, true, error)) {
      err << error << '\n';
      return exit_code::kProblem;
    }
    out << "Wrote " << target << '\n';
  }
  if (options.offline) return exit_code::kDone;

  bool changed[kProfileCount] = {};
  // Loaded before the edit, so that the lambda has nothing to do but copy. Entries missing from
  // the backup keep a default record, which is never copied because their changed flag stays
  // false.
  auto records = std::make_unique<ProfileRecord[]>(kProfileCount);
  for (int entry = 0; entry < kProfileCount; ++entry) {
    if (!files->present[entry]) continue;
    changed[entry] = true;
    records[entry] = LoadProfileRecord(InFolder(options.dir, BackupName(entry)));
  }
  auto block = std::make_unique<ProfileData>();
  // One edit carries all the restored profiles: a backup with Default0.gmp and Default3.gmp
  // replaces Profiles[0] and Profiles[3] and marks those two. CurrentProfile is not touched.
  const EditOutcome outcome = EditAsCustomizer(
      *access, monitor,
      [&](ProfileData& shared) {
        for (int entry = 0; entry < kProfileCount; ++entry) {
          if (changed[entry]) shared.Profiles[entry] = records[entry];
        }
        MarkOnlyTheseProfilesPending(shared, changed);
        return true;
      },
      *block, err);
  if (outcome.exitCode != exit_code::kDone) return outcome.exitCode;
  out << "Restored the profiles live; the monitor answered after " << outcome.answerMs
      << " ms.\n";
  SayWhenTheMouseIsAway(folder, out);
  return exit_code::kDone;
}
