// Any bytes as the settings block that the worker threads take a snapshot of
// (cut or padded with zeros to 42,796 bytes), through everything they read
// it with: the settings block and button data encoders, an upload and the
// notice of the active profile, and the macro player.
//
// Besides "no sanitizer report": the button data of one on-board profile
// must not touch the macro slots of another (nor, for a profile out of
// range, the button table), and every command sent is 8 bytes and every
// packet 64.
//
// The input also chooses how it is driven, from bytes of Reserved (the last
// 20 bytes, which the monitor only carries), at the same places as in
// fuzz_shared_block, so that the inputs of either target mean the same here:
//
//   Reserved[1]   flags: 0x20 upload with force 1 (else only what the block
//                 marks as changed)
//   Reserved[12]  profile whose macros play when CurrentProfile names none
//   Reserved[14]  where one extra replay of a macro starts (signed)
//   Reserved[15]  bits 1-7: after how many waits that extra replay is asked
//                 to stop
//
// Bounded on purpose, because they make the player run long by design, not
// wrongly: the macro replays play at most 4 passes (RepeatCount taken modulo
// 4) and a delay above 700 ms is folded into 501 to 700 ms (a held key
// repeats every 33 ms of it). The player runs on a virtual clock.
//
// Everything an input uses is made for it, but for the staging patterns and
// the input sink, which are put back to the same state before each use, so
// that a finding reproduces alone.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "device/ButtonTable.h"
#include "device/DeviceLink.h"
#include "device/SettingsBlock.h"
#include "device/SettingsUpload.h"
#include "input/MacroPlayer.h"
#include "platform/portable/RecordingInputSink.h"
#include "platform/portable/VirtualClock.h"
#include "profiles/ProfileData.h"

namespace {

enum Steer : int {
  kFlags = 1,
  kMacroProfile = 12,
  kReplayStart = 14,
  kStopAfter = 15,
};

constexpr std::uint8_t kForceUpload = 0x20;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_upload: %s\n", what);
  std::abort();
}

class CheckedLink : public DeviceLink {
 public:
  int SetFeature(const std::uint8_t* buffer, int length) override {
    if (buffer == nullptr || length != 8) Fail("a command that is not 8 bytes");
    return 1;
  }
  int WriteUSB(const std::uint8_t* buffer, int length) override {
    if (buffer == nullptr || length != 64) Fail("a packet that is not 64 bytes");
    return 1;
  }
};

void RunEncoders(const ProfileData& block) {
  for (const ProfileRecord& record : block.Profiles) {
    std::uint8_t settings[128];
    BuildSettingsBlock(record, settings);
  }
  // Filled with a pattern first: the button data of on-board profile k may
  // change only the button table and the 16 macro slots of k.
  static const auto staging = std::make_unique<UploadStaging>();
  static const auto untouched = [] {
    auto pattern = std::make_unique<UploadStaging>();
    std::memset(pattern.get(), 0xA5, sizeof(UploadStaging));
    return pattern;
  }();
  constexpr std::size_t kSlotBytes = sizeof staging->MacroBlock[0];
  for (int k = -1; k <= kOnBoardProfiles; ++k) {
    std::memcpy(staging.get(), untouched.get(), sizeof(UploadStaging));
    BuildButtonData(block, k, *staging);
    const bool valid = k >= 0 && k < kOnBoardProfiles;
    const std::size_t first = valid ? static_cast<std::size_t>(k) * kButtonsPerProfile : 0;
    const std::size_t end = valid ? first + kButtonsPerProfile : 0;
    const std::size_t slots = kOnBoardMacroSlots;
    const std::uint8_t* macros = &staging->MacroBlock[0][0];
    const std::uint8_t* pattern = &untouched->MacroBlock[0][0];
    const bool othersUntouched =
        std::memcmp(macros, pattern, first * kSlotBytes) == 0 &&
        std::memcmp(macros + end * kSlotBytes, pattern + end * kSlotBytes,
                    (slots - end) * kSlotBytes) == 0 &&
        std::memcmp(staging->MacroReady, untouched->MacroReady, first) == 0 &&
        std::memcmp(staging->MacroReady + end, untouched->MacroReady + end, slots - end) == 0;
    if (!othersUntouched) Fail("the button data of a profile wrote another profile's macro slot");
    if (!valid && std::memcmp(staging->ButtonTable, untouched->ButtonTable,
                              sizeof staging->ButtonTable) != 0) {
      Fail("the button data of a profile out of range wrote the button table");
    }
  }
}

void RunUpload(const ProfileData& block, bool force) {
  CheckedLink link;
  plat::VirtualClock clock;
  const std::atomic<std::int32_t> stopRequested{0};
  const auto uploader = std::make_unique<SettingsUploader>(link, clock, stopRequested);
  uploader->UploadAll(block, force ? 1 : 0);
  uploader->SendActiveProfile(block);
}

// Slots as the start request copies them, with the waits bounded.
MacroSlots BoundedSlots(const MacroKeyInfo& record) {
  MacroSlots slots;
  std::memcpy(slots.Actions, record.Actions, sizeof slots.Actions);
  for (MacroAction& action : slots.Actions) {
    if (action.DelayMs > 700)
      action.DelayMs = static_cast<std::uint16_t>(501 + action.DelayMs % 200);
  }
  slots.End = std::min<int>(record.ActionCount, kMaxMacroActions);
  slots.Passes = record.RepeatCount > 0 ? 1 + (record.RepeatCount - 1) % 4 : 1;
  return slots;
}

// The macro buttons of the current profile, each started and played as the
// monitor would; one of them again from an odd start and stopped part way.
void PlayMacros(const ProfileData& block, const std::uint8_t* steer) {
  static plat::RecordingInputSink sink;
  sink.Reset();
  const ProfileRecord* current = CurrentProfileRecord(block);
  const ProfileRecord& profile =
      current != nullptr ? *current : block.Profiles[steer[kMacroProfile] % kProfileCount];
  int replayed = -1;
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    const MacroKeyInfo& record = profile.MacroKeyInfo[b];
    MacroPlayer player(sink);
    bool requested = false;
    player.StartMacro(block, b, [&requested] { return requested = true; });
    if (record.FunctionType != 16 || record.ActionCount == 0) continue;
    const MacroSlots slots = BoundedSlots(record);
    player.PlayMacro(slots, 0, record.ActionCount, slots.Passes);
    sink.Reset();
    if (replayed < 0) replayed = b;
  }
  if (replayed < 0) return;

  const MacroSlots slots = BoundedSlots(profile.MacroKeyInfo[replayed]);
  // The hook captures one reference, so that the sink's copy of it for
  // every wait needs no allocation.
  struct Stopper {
    MacroPlayer player;
    int stopAfter;
    int waits;
  } stop{MacroPlayer(sink), steer[kStopAfter] >> 1, 0};
  MacroPlayer& player = stop.player;
  sink.SetWaitHook([&stop](std::uint32_t, std::uint64_t) {
    if (++stop.waits == stop.stopAfter) stop.player.RequestStop();
  });
  player.PlayMacro(slots, static_cast<std::int8_t>(steer[kReplayStart]),
                   profile.MacroKeyInfo[replayed].ActionCount, slots.Passes);
  sink.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto block = std::make_unique<ProfileData>();
  std::memset(block.get(), 0, sizeof(ProfileData));
  std::memcpy(block.get(), data, std::min(size, sizeof(ProfileData)));
  std::uint8_t steer[sizeof block->Reserved];
  std::memcpy(steer, block->Reserved, sizeof steer);

  RunEncoders(*block);
  RunUpload(*block, (steer[kFlags] & kForceUpload) != 0);
  PlayMacros(*block, steer);
  return 0;
}
