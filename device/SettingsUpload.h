// Writes the first four profiles of a settings block into the mouse's four
// on-board profiles, and tells it which profile is active.
#pragma once

#include <atomic>
#include <cstdint>

#include "device/ButtonTable.h"
#include "device/DeviceCommand.h"
#include "device/DeviceLink.h"
#include "platform/ProcessServices.h"
#include "profiles/ProfileData.h"

class SettingsUploader {
 public:
  // stopRequested is read fresh at every stop check; nonzero ends UploadAll.
  SettingsUploader(DeviceLink& link, plat::Clock& clock,
                   const std::atomic<std::int32_t>& stopRequested);

  // The whole sequence. force 1 sends the button data of all four profiles,
  // force 0 only of the pending ones. 0 when stopped early, else the result
  // of the last command (the active profile). The block is read throughout,
  // so the caller passes a copy that nothing replaces meanwhile.
  int UploadAll(const ProfileData& block, int force);

  // Command 2 alone; the result of SetFeature.
  int SendActiveProfile(const ProfileData& block);

 private:
  int SendCommand(const DeviceCommand& command);
  // The command, then the block as two 64-byte packets, each followed by
  // 100 ms. The result of the second packet.
  int SendBlock(std::uint8_t code, std::uint8_t arg, const std::uint8_t (&block)[128]);
  bool StopRequested() const;

  // Each returns false when a stop check saw the request.
  bool SendReportRates(const ProfileData& block);
  bool SendCpiLevels(const ProfileData& block);
  bool SendSettingsBlocks(const ProfileData& block);
  bool SendButtonData(const ProfileData& block, int force);
  bool SendButtonDataOf(const ProfileData& block, int onBoardProfile);

  DeviceLink& link_;
  plat::Clock& clock_;
  const std::atomic<std::int32_t>& stopRequested_;
  UploadStaging staging_;
};

// On-board profile p (1-4) is pending when any of the 16 int32 from the start
// of PendingUpload row p - 1 equals 1; the 16th is the first of row p.
bool ButtonDataPending(const ProfileData& block, int onBoardProfile);
