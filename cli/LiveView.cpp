/*
 * Prints the monitor's settings block once, or keeps polling it and prints what changed. RunLive
 * takes a copy with ReadSectionBlock, turns it into JSON with BlockJson and passes it to
 * LivePrinter, which chooses between text and JSON lines. Two variables carry the watch from one
 * poll to the next: `last`, the latest good copy as JSON, and `present`, whether the monitor was
 * there.
 */
#include "cli/LiveView.h"

#include <cstring>
#include <memory>
#include <string>

#include "cli/ExitCodes.h"
#include "cli/JsonDiff.h"
#include "cli/ProfileJson.h"
#include "cli/SectionCopy.h"
#include "profiles/ProfileData.h"

namespace {

// A stored level is multiplied by this for display: 32 prints as 2880.
constexpr int kCpiUnit = 90;

std::string Name(const ProfileRecord& profile) {
  // The length is bounded by the field, so a name that fills it without a zero byte is not read
  // past its end.
  return std::string(profile.ProFileName, strnlen(profile.ProFileName, sizeof profile.ProFileName));
}

void ShowBlock(const ProfileData& block, std::ostream& out) {
  const int current = block.CurrentProfile;
  out << "Current profile: " << current;
  // The index comes from the shared block and may lie outside the array; then the number is
  // printed without a name.
  if (current >= 0 && current < kProfileCount) out << " \"" << Name(block.Profiles[current]) << '"';
  out << '\n';
  for (int i = 0; i < kProfileCount; ++i) {
    const ProfileRecord& profile = block.Profiles[i];
    out << "Profile " << i << " \"" << Name(profile) << "\": CPI";
    for (int level = 0; level < 8; ++level) {
      out << ' ' << static_cast<long long>(profile.CpiLevel_X[level]) * kCpiUnit << '/'
          << static_cast<long long>(profile.CpiLevel_Y[level]) * kCpiUnit;
    }
    // CpiStep counts from 0 and is shown from 1, so a stored 2 prints as level 3.
    out << ", level " << static_cast<long long>(profile.CpiStep) + 1 << " active\n";
  }
}

// Needed in text mode as well, since the watch finds changes by comparing these documents.
Json BlockJson(const ProfileData& block) {
  Json json = Json::object();
  json["CurrentProfile"] = block.CurrentProfile;
  Json profiles = Json::array();
  for (const ProfileRecord& profile : block.Profiles) profiles.push_back(ProfileToJson(profile));
  json["Profiles"] = profiles;
  return json;
}

// What the watch prints, in text or one JSON object a line.
class LivePrinter {
 public:
  LivePrinter(bool json, std::ostream& out) : json_(json), out_(out) {}

  void Block(const ProfileData& block, const Json& now) {
    if (json_) {
      out_ << now.dump() << '\n';
    } else {
      ShowBlock(block, out_);
    }
  }
  void Changes(const Json& last, const Json& now) {
    if (json_) {
      // JSON output repeats the whole block when something differs, and prints nothing for an
      // unchanged poll.
      if (last != now) out_ << now.dump() << '\n';
      return;
    }
    for (const std::string& line : JsonDifferences(last, now)) out_ << "changed " << line << '\n';
  }
  void Event(const char* event, const std::string& text) {
    if (json_) {
      out_ << Json{{"event", event}}.dump() << '\n';
    } else {
      out_ << text << '\n';
    }
  }
  void Flush() { out_.flush(); }

 private:
  bool json_;
  std::ostream& out_;
};

}  // namespace

int RunLive(plat::SyncSystem& sync, plat::Clock& clock, const Bounds& bounds,
            const LiveOptions& options, std::ostream& out, std::ostream& err) {
  auto block = std::make_unique<ProfileData>();
  SectionCopyResult result = ReadSectionBlock(sync, bounds.lockMs, *block);
  // A single look ends on any failure; the watch goes on, because a later poll may succeed.
  if (!options.watch && result != SectionCopyResult::kCopied) {
    err << SectionCopyText(result, bounds.lockMs) << '\n';
    return SectionCopyExitCode(result);
  }
  LivePrinter print(options.json, out);
  bool present = result == SectionCopyResult::kCopied;
  Json last;
  if (present) {
    last = BlockJson(*block);
    print.Block(*block, last);
  } else if (result == SectionCopyResult::kNoSection) {
    print.Event("no-monitor", "No monitor is running; watching for one to start.");
  } else {
    err << SectionCopyText(result, bounds.lockMs) << '\n';
  }
  if (!options.watch) return exit_code::kDone;
  // Flushed here and after each poll, so that a reader behind a pipe sees the lines while the
  // watch sleeps.
  print.Flush();
  // `polls` counts the checks after the first copy, which is not included.
  for (int poll = 0; options.polls == 0 || poll < options.polls; ++poll) {
    clock.Sleep(bounds.watchPeriodMs);
    result = ReadSectionBlock(sync, bounds.lockMs, *block);
    if (result == SectionCopyResult::kCopied) {
      Json now = BlockJson(*block);
      if (!present) {
        print.Event("monitor-back", "A monitor is running again:");
        print.Block(*block, now);
      } else {
        print.Changes(last, now);
      }
      present = true;
      last = std::move(now);
    } else if (result == SectionCopyResult::kNoSection) {
      if (present) {
        print.Event("monitor-gone", "The monitor is gone; watching for it to come back.");
      }
      // `last` may go stale now: the next good copy is printed in full and replaces it, without a
      // comparison.
      present = false;
    } else {
      // A lock failure leaves `present` and `last` alone, so the next good copy is compared with
      // the latest one that was read.
      err << SectionCopyText(result, bounds.lockMs) << '\n';
    }
    print.Flush();
  }
  return exit_code::kDone;
}
