#include "cli/LiveView.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cli/JsonDiff.h"
#include "cli/ProfileJson.h"
#include "profiles/ProfileData.h"
#include "profiles/SharedSectionNames.h"

namespace {

constexpr int kCpiUnit = 90;
constexpr auto kWatchPeriod = std::chrono::milliseconds(500);

// The section and its lock, open for reading while this lives.
class SectionReader {
 public:
  explicit SectionReader(plat::SyncSystem& sync) : sync_(sync) {
    mapping_ = sync_.OpenMappingForReading(shared_section::kSectionName);
    if (mapping_ != 0) view_ = sync_.MapReadOnlyView(mapping_);
    lock_ = sync_.OpenExistingMutex(shared_section::kMutexName);
  }
  ~SectionReader() {
    if (view_ != nullptr) sync_.Unmap(const_cast<void*>(view_));
    if (mapping_ != 0) sync_.Close(mapping_);
    if (lock_ != 0) sync_.Close(lock_);
  }
  SectionReader(const SectionReader&) = delete;
  SectionReader& operator=(const SectionReader&) = delete;

  bool Open() const { return view_ != nullptr && lock_ != 0; }

  // The whole block, copied under the lock as the monitor copies it. An
  // abandoned wait still gives ownership, so the copy is made and the lock
  // released all the same.
  bool Copy(ProfileData& block) {
    if (sync_.WaitForever(lock_) == plat::WaitResult::Failed) return false;
    std::memcpy(&block, view_, sizeof block);
    sync_.ReleaseMutex(lock_);
    return true;
  }

 private:
  plat::SyncSystem& sync_;
  plat::ObjectHandle mapping_ = 0;
  plat::ObjectHandle lock_ = 0;
  const void* view_ = nullptr;
};

std::string Name(const ProfileRecord& profile) {
  return std::string(profile.ProFileName, strnlen(profile.ProFileName, sizeof profile.ProFileName));
}

void ShowBlock(const ProfileData& block, std::ostream& out) {
  const int current = block.CurrentProfile;
  out << "Current profile: " << current;
  if (current >= 0 && current < kProfileCount) out << " \"" << Name(block.Profiles[current]) << '"';
  out << '\n';
  for (int i = 0; i < kProfileCount; ++i) {
    const ProfileRecord& profile = block.Profiles[i];
    out << "Profile " << i << " \"" << Name(profile) << "\": CPI";
    for (int level = 0; level < 8; ++level) {
      out << ' ' << static_cast<long long>(profile.CpiLevel_X[level]) * kCpiUnit << '/'
          << static_cast<long long>(profile.CpiLevel_Y[level]) * kCpiUnit;
    }
    out << ", level " << static_cast<long long>(profile.CpiStep) + 1 << " active\n";
  }
}

Json BlockJson(const ProfileData& block) {
  Json json = Json::object();
  json["CurrentProfile"] = block.CurrentProfile;
  Json profiles = Json::array();
  for (const ProfileRecord& profile : block.Profiles) profiles.push_back(ProfileToJson(profile));
  json["Profiles"] = profiles;
  return json;
}

}  // namespace

int RunLive(plat::SyncSystem& sync, bool watch, int polls, std::ostream& out, std::ostream& err) {
  SectionReader reader(sync);
  if (!reader.Open()) {
    err << "No monitor is running: its shared section and lock do not exist.\n";
    return 1;
  }
  auto block = std::make_unique<ProfileData>();
  if (!reader.Copy(*block)) {
    err << "The monitor's lock cannot be taken; nothing read.\n";
    return 1;
  }
  ShowBlock(*block, out);
  if (!watch) return 0;
  out.flush();
  Json last = BlockJson(*block);
  for (int poll = 0; polls == 0 || poll < polls; ++poll) {
    std::this_thread::sleep_for(kWatchPeriod);
    if (!reader.Copy(*block)) continue;
    Json now = BlockJson(*block);
    for (const std::string& line : JsonDifferences(last, now)) out << "changed " << line << '\n';
    out.flush();
    last = std::move(now);
  }
  return 0;
}
