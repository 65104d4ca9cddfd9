/*
 * Hands the running monitor a new profile, or a new choice of current profile, by editing the
 * block it shares with the customizer. Both functions first ask CheckCustomizerCanRun, then pass
 * EditAsCustomizer a lambda that changes the block and marks which profiles are pending. Applying
 * does its file checks and the file write before that edit, so a refusal there leaves the block
 * alone. Switching does its extra work afterwards, when the change has already been answered.
 */
#include "cli/ApplyProfile.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "cli/AtomicFile.h"
#include "cli/CustomizerSession.h"
#include "cli/ExitCodes.h"
#include "cli/MonitorFolder.h"
#include "cli/ProfileCheck.h"
#include "cli/ProfileLoad.h"

namespace {

// The length is bounded by the array, so a name that fills it without a terminating zero is still
// read within bounds.
std::string Name(const ProfileRecord& profile) {
  return std::string(profile.ProFileName, strnlen(profile.ProFileName, sizeof profile.ProFileName));
}

}  // namespace

int ApplyProfile(MonitorAccess& access, const ApplyOptions& options, std::ostream& out,
                 std::ostream& err) {
  std::string bytes;
  if (!Readable(options.file) || !ReadWholeFile(options.file, bytes)) {
    err << options.file << ": cannot be read\n";
    return exit_code::kUsage;
  }
  const std::vector<CheckProblem> problems = CheckProfileFile(options.file);
  if (!problems.empty() && !options.force) {
    for (const CheckProblem& problem : problems) err << ProblemText(options.file, problem) << '\n';
    err << "Refused: the monitor would not take this file as written (give --force to apply it "
           "all the same). Nothing written.\n";
    return exit_code::kProblem;
  }
  plat::WindowHandle monitor = 0;
  const int ready = CheckCustomizerCanRun(access, monitor, err);
  if (ready != exit_code::kDone) return ready;

  // The user counts profiles from 1, the block from 0: --profile 3 edits Profiles[2].
  const int index = options.profile - 1;
  // Without --no-save the folder is needed; with it, only for the note on
  // the mouse's connection.
  std::string folder;
  // With --no-save a folder that is not found is no error, so the message about it goes into this
  // stream and is dropped.
  std::ostringstream unneeded;
  const bool folderKnown =
      MonitorFolder(&access.windows, monitor, options.folder, folder,
                    options.save ? err : static_cast<std::ostream&>(unneeded));
  if (options.save && !folderKnown) return exit_code::kNoMonitor;
  if (options.save) {
    std::string error;
    const std::string target = ProfilePathIn(folder, index);
    // Writes the bytes read at the start, an exact copy of the given file and not a rendering of
    // the loaded record. It comes before the live edit, so a failed write ends the command with
    // nothing applied.
    if (!WriteFileAtomically(target, bytes, true, error)) {
      err << error << "; nothing applied\n";
      return exit_code::kProblem;
    }
    out << "Wrote " << target << '\n';
  }

  const ProfileRecord record = LoadProfileRecord(options.file);
  auto block = std::make_unique<ProfileData>();
  const EditOutcome outcome = EditAsCustomizer(
      access, monitor,
      [&](ProfileData& shared) {
        shared.Profiles[index] = record;
        // One flag a profile, with just the edited one set: profile 3 gives false, false, true,
        // false, false.
        bool changed[kProfileCount] = {};
        changed[index] = true;
        MarkOnlyTheseProfilesPending(shared, changed);
        return true;
      },
      *block, err);
  if (outcome.exitCode != exit_code::kDone) return outcome.exitCode;
  out << "Applied " << options.file << " as profile " << options.profile << " (\"" << Name(record)
      << "\"); the monitor answered after " << outcome.answerMs << " ms.\n";
  if (folderKnown) SayWhenTheMouseIsAway(folder, out);
  return exit_code::kDone;
}

int SwitchProfile(MonitorAccess& access, int profile, const std::string& folderOption,
                  std::ostream& out, std::ostream& err) {
  plat::WindowHandle monitor = 0;
  const int ready = CheckCustomizerCanRun(access, monitor, err);
  if (ready != exit_code::kDone) return ready;
  const int index = profile - 1;
  auto block = std::make_unique<ProfileData>();
  const EditOutcome outcome = EditAsCustomizer(
      access, monitor,
      [&](ProfileData& shared) {
        shared.CurrentProfile = index;
        // No profile's contents change here, so no flag is set; the new CurrentProfile is the
        // whole edit.
        const bool changed[kProfileCount] = {};
        MarkOnlyTheseProfilesPending(shared, changed);
        return true;
      },
      *block, err);
  if (outcome.exitCode != exit_code::kDone) return outcome.exitCode;
  out << "Profile " << profile << " (\"" << Name(block->Profiles[index])
      << "\") is current; the monitor answered after " << outcome.answerMs << " ms.\n";

  // The monitor shows no profile notice for a change the customizer made.
  std::string folder;
  // The switch has succeeded by now, so every way out from here returns kDone. Without the folder
  // there is no config.ini to ask about the notice.
  if (!MonitorFolder(&access.windows, monitor, folderOption, folder, err)) {
    return exit_code::kDone;
  }
  SayWhenTheMouseIsAway(folder, out);
  const ConfigValues config = LoadConfigValues(ConfigPathIn(folder));
  if (!config.osdSettingsValid || config.osd.ShowProfileOsd != 1) return exit_code::kDone;
  const plat::WindowHandle osd = access.windows.Find(peer_title::kOsd);
  if (osd == 0) return exit_code::kDone;
  // The index travels in the upper 16 bits: profile 3 has index 2 and is posted as 0x00020000.
  access.windows.Post(osd, peer_message::kOsdShow, peer_message::kOsdShowProfile,
                      static_cast<plat::LParam>(static_cast<std::uint32_t>(index) << 16));
  out << "Asked the OSD program for the profile notice.\n";
  return exit_code::kDone;
}
