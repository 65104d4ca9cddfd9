// Feeds arbitrary bytes, as the customizer might leave them in the shared
// block, through the settings block, the button data and a forced upload.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "device/ButtonTable.h"
#include "device/SettingsBlock.h"
#include "device/SettingsUpload.h"
#include "profiles/ProfileData.h"

namespace {

class NullLink : public DeviceLink {
 public:
  int SetFeature(const std::uint8_t*, int) override { return 1; }
  int WriteUSB(const std::uint8_t*, int) override { return 1; }
};

class NullClock : public plat::Clock {
 public:
  void Sleep(std::uint32_t) override {}
  std::uint64_t NowMs() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = std::make_unique<ProfileData>();
  std::memset(block.get(), 0, sizeof(ProfileData));
  std::memcpy(block.get(), data, size < sizeof(ProfileData) ? size : sizeof(ProfileData));

  for (const ProfileRecord& record : block->Profiles) {
    std::uint8_t settings[128];
    BuildSettingsBlock(record, settings);
  }
  auto staging = std::make_unique<UploadStaging>();
  staging->Clear();
  for (int k = 0; k < kOnBoardProfiles; ++k) BuildButtonData(*block, k, *staging);

  NullLink link;
  NullClock clock;
  const std::atomic<std::int32_t> stopRequested{0};
  auto uploader = std::make_unique<SettingsUploader>(link, clock, stopRequested);
  uploader->UploadAll(*block, 1);
  return 0;
}
