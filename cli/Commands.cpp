/*
 * Builds the command line with CLI11, parses it into local variables and calls one handler for the
 * subcommand that was given. Commands on files run in the small functions here, which check their
 * input, print, and return the exit code; backup, restore and the commands on the running monitor
 * are passed on to other modules. Several subcommands share a variable such as file or force,
 * which works because exactly one of them is accepted in a run.
 */
#include "cli/Commands.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ApplyProfile.h"
#include "cli/AtomicFile.h"
#include "cli/Backup.h"
#include "cli/ConfigView.h"
#include "cli/ExitCodes.h"
#include "cli/JsonDiff.h"
#include "cli/LiveView.h"
#include "cli/ProfileCheck.h"
#include "cli/ProfileFileText.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileLoad.h"
#include "cli/ShowProfile.h"
#include "cli/UploadDryRun.h"

// CMake passes the project's version; the fuzz build compiles without it.
#ifndef QMXPROFILE_VERSION
#define QMXPROFILE_VERSION "unknown"
#endif

namespace {

using exit_code::kProblem;
using exit_code::kUsage;

// Called before the loaders because they return plain values, with no error for the handlers to
// test.
bool ReadableOrSay(const std::string& path, std::ostream& err) {
  if (Readable(path)) return true;
  err << path << ": cannot be read\n";
  return false;
}

// Serves both show and export: export passes true for json, so its output is that of show --json.
int Show(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
  if (!ReadableOrSay(path, err)) return kUsage;
  const ProfileRecord record = LoadProfileRecord(path);
  if (json) {
    out << ProfileToJson(record).dump(2) << '\n';
  } else {
    ShowProfile(record, out);
  }
  return 0;
}

// Goes on after a bad file so that each one is reported. An unreadable file outranks problems: it
// sets kUsage whatever came before, and problems set kProblem just while the result is still 0. A
// file with problems, an unreadable one and another with problems end in kUsage.
int Check(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  int result = 0;
  for (const std::string& path : paths) {
    if (!ReadableOrSay(path, err)) {
      result = kUsage;
      continue;
    }
    const std::vector<CheckProblem> problems = CheckProfileFile(path);
    for (const CheckProblem& problem : problems) out << ProblemText(path, problem) << '\n';
    if (!problems.empty() && result == 0) result = kProblem;
  }
  return result;
}

// Compares the loaded values as JSON, not the text, so two files written differently that load
// alike are "same". A difference returns kProblem, which lets a script tell the outcomes apart by
// exit code.
int Diff(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err) {
  if (!ReadableOrSay(a, err) || !ReadableOrSay(b, err)) return kUsage;
  const std::vector<std::string> lines =
      JsonDifferences(ProfileToJson(LoadProfileRecord(a)), ProfileToJson(LoadProfileRecord(b)));
  if (lines.empty()) {
    out << "same\n";
    return 0;
  }
  for (const std::string& line : lines) out << line << '\n';
  return kProblem;
}

int Import(const std::string& jsonPath, const std::string& outPath, bool force, std::ostream& err) {
  // Binary mode keeps the bytes as they are, with no line ending translation on Windows.
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) {
    err << jsonPath << ": cannot be read\n";
    return kUsage;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Json json;
  JsonProblem problem;
  ProfileRecord record;
  // Parsing and conversion both finish before the output is touched, so bad JSON leaves an
  // existing profile file unchanged. Whichever step fails fills problem; its key is left out of
  // the message when it is empty.
  if (!ParseJsonText(text.str(), json, problem) || !ProfileFromJson(json, record, problem)) {
    err << jsonPath << ": " << (problem.key.empty() ? "" : problem.key + ": ") << problem.what
        << "; nothing written\n";
    return kProblem;
  }
  std::string error;
  // Without --force an existing output file makes this fail, and the command ends with kProblem.
  if (!WriteFileAtomically(outPath, ProfileFileText(record), force, error)) {
    err << error << "; nothing written\n";
    return kProblem;
  }
  return 0;
}

int Upload(const std::string& path, int slot, bool hex, std::ostream& out, std::ostream& err) {
  if (!ReadableOrSay(path, err)) return kUsage;
  // The upload is worked out from a block in memory; the dry run gets that block alone and returns
  // the writes as a list to print.
  const ProfileData block = BlockWithProfileInSlot(LoadProfileRecord(path), slot);
  for (const DeviceWrite& write : DryRunUploadAll(block)) {
    out << (hex ? HexLine(write) : DecodedLine(write)) << '\n';
  }
  return 0;
}

int Config(const std::string& path, std::ostream& out, std::ostream& err) {
  if (!ReadableOrSay(path, err)) return kUsage;
  ShowConfig(LoadConfigValues(path), out);
  return 0;
}

}  // namespace

int RunQmxProfile(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  MonitorAccess* monitor) {
  CLI::App app{"Inspect, check, compare, convert and dry-run the mouse's profile files; give "
               "them to the running monitor.",
               "qmxprofile"};
  app.set_version_flag("--version", std::string("qmxprofile ") + QMXPROFILE_VERSION);
  // Exactly one subcommand: none at all is a parse error with a message, and two cannot be
  // combined.
  app.require_subcommand(1);

  // CLI11 keeps references to these and fills them during parse, so they must live until then. An
  // option that is not given leaves its initial value.
  std::string file, other, output, folder;
  std::vector<std::string> files;
  bool json = false, force = false, hex = false, noSave = false;
  int slot = 1, profile = 0;
  LiveOptions liveOptions;
  BackupOptions backupOptions;

  CLI::App* show = app.add_subcommand("show", "The profile for a person to read");
  show->add_option("FILE", file, "A profile file (.gmp)")->required();
  show->add_flag("--json", json, "One JSON object, keys as in the file");

  CLI::App* check =
      app.add_subcommand("check", "Report every value the monitor would not take as written");
  check->add_option("FILE", files, "Profile files (.gmp)")->required();

  CLI::App* diff = app.add_subcommand("diff", "The loaded values that differ between two profiles");
  diff->add_option("A", file, "A profile file")->required();
  diff->add_option("B", other, "Another profile file")->required();

  CLI::App* exportCommand = app.add_subcommand("export", "The profile as JSON");
  exportCommand->add_option("FILE", file, "A profile file (.gmp)")->required();

  CLI::App* import = app.add_subcommand("import", "A profile file from JSON, written atomically");
  import->add_option("FILE", file, "A JSON file as export writes it")->required();
  import->add_option("-o,--output", output, "The profile file to write")->required();
  import->add_flag("--force", force, "Replace an existing file");

  CLI::App* upload =
      app.add_subcommand("upload", "Dry run: what the monitor's full upload would send");
  upload->add_option("FILE", file, "A profile file (.gmp)")->required();
  // The range is enforced while parsing, so Upload never sees a slot such as 0 or 5.
  upload->add_option("--slot", slot, "On-board slot of the profile; the others get defaults")
      ->check(CLI::Range(1, 4))
      ->default_val(1);
  upload->add_flag("--hex", hex, "One line a write: SetFeature or WriteUSB and the bytes");

  CLI::App* config = app.add_subcommand("config", "config.ini decoded");
  config->add_option("FILE", file, "config.ini")->required();

  const char* folderHelp = "The monitor's folder (default: that of the running monitor)";
  CLI::App* backup = app.add_subcommand(
      "backup", "The five profile files and config.ini copied into DIR, with a manifest");
  // backup and restore fill the same struct; as one of them runs at a time, their settings cannot
  // mix.
  backup->add_option("DIR", backupOptions.dir, "The backup folder (made if missing)")->required();
  backup->add_option("--folder", backupOptions.folder, folderHelp);
  backup->add_flag("--force", backupOptions.force, "Replace the files of an earlier backup in DIR");

  CLI::App* restore = app.add_subcommand(
      "restore", "A backup checked against its manifest and given to the running monitor");
  restore->add_option("DIR", backupOptions.dir, "A folder that backup wrote")->required();
  restore->add_option("--folder", backupOptions.folder, folderHelp);
  restore->add_flag("--offline", backupOptions.offline,
                    "Only write the files (while no monitor runs)");
  restore->add_flag("--force", backupOptions.force, "Restore profiles that check finds problems in");

  // These stay null without a monitor, so they must not be used before the null check in the
  // dispatch below.
  CLI::App* live = nullptr;
  CLI::App* apply = nullptr;
  CLI::App* switchCommand = nullptr;
  // Registered just when there is a monitor to reach. Otherwise the three names are unknown to the
  // parser and missing from the help.
  if (monitor != nullptr) {
    live = app.add_subcommand("live", "The running monitor's profiles, read-only");
    live->add_flag("--watch", liveOptions.watch, "Print what changes, checking twice a second");
    live->add_flag("--json", liveOptions.json, "One JSON object a line (with --watch: a change)");
    live->add_option("--polls", liveOptions.polls,
                     "With --watch: stop after this many checks (0: never)")
        ->check(CLI::NonNegativeNumber);

    apply = app.add_subcommand("apply", "A profile file given to the running monitor as profile N");
    apply->add_option("FILE", file, "A profile file (.gmp)")->required();
    // Required and limited to 1 to 5 because ApplyProfile subtracts 1 and uses the result as an
    // array index; the initial 0 would become -1.
    apply->add_option("--profile", profile, "The profile it becomes, 1 to 5")
        ->required()
        ->check(CLI::Range(1, 5));
    apply->add_flag("--force", force, "Apply a file that check finds problems in");
    apply->add_flag("--no-save", noSave, "Do not write it as the profile's file");
    apply->add_option("--folder", folder, folderHelp);

    switchCommand = app.add_subcommand("switch", "Make profile N the running monitor's current");
    switchCommand->add_option("N", profile, "1 to 5")->required()->check(CLI::Range(1, 5));
    switchCommand->add_option("--folder", folder, folderHelp);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also reports --help and --version by throwing, with code 0, so these return 0 after
    // printing. Its various error codes are folded into kUsage, to keep to this program's own exit
    // codes.
    const int code = app.exit(error, out, err);
    return code == 0 ? 0 : kUsage;
  }

  if (show->parsed()) return Show(file, json, out, err);
  if (check->parsed()) return Check(files, out, err);
  if (diff->parsed()) return Diff(file, other, out, err);
  if (exportCommand->parsed()) return Show(file, true, out, err);
  if (import->parsed()) return Import(file, output, force, err);
  if (upload->parsed()) return Upload(file, slot, hex, out, err);
  if (config->parsed()) return Config(file, out, err);
  // Null without a monitor, which Backup and Restore accept; they are therefore dispatched before
  // the check that a monitor exists.
  plat::PeerWindows* windows = monitor != nullptr ? &monitor->windows : nullptr;
  if (backup->parsed()) return Backup(windows, backupOptions, out, err);
  if (restore->parsed()) return Restore(monitor, windows, backupOptions, out, err);
  // From here on the monitor and the three optional subcommands are dereferenced.
  if (monitor == nullptr) return kUsage;
  if (live->parsed()) return RunLive(monitor->sync, monitor->clock, monitor->bounds, liveOptions, out, err);
  if (apply->parsed()) {
    // Filled by position, so the order must follow ApplyOptions: file, profile, force, save,
    // folder. Two swapped flags would still compile. The option says what not to do, the struct
    // what to do, hence the negation.
    return ApplyProfile(*monitor, {file, profile, force, !noSave, folder}, out, err);
  }
  if (switchCommand->parsed()) return SwitchProfile(*monitor, profile, folder, out, err);
  // Not expected to be reached, since parsing insists on a subcommand; it gives the function a
  // result on every path.
  return kUsage;
}
