/*
 * Sends a full set of profiles to the mouse as a fixed series of commands and data blocks, pausing
 * after each packet. UploadAll runs the stages in order: start, report rates, CPI levels, settings
 * blocks, button data, active profile. Between writes it polls a stop flag that another thread may
 * set, and a stage that sees it ends the upload with 0. Button tables and macros pass through one
 * staging area owned by the uploader, which is cleared once per upload and refilled profile by
 * profile.
 */
#include "device/SettingsUpload.h"

#include "device/SettingsBlock.h"

namespace {

constexpr int kPendingTestLength = 16;
constexpr std::uint32_t kPacketPauseMs = 100;
constexpr int kPacketLength = 64;

// The last test, of row 3, must stay inside PendingUpload.
static_assert((kOnBoardProfiles - 1) * kPendingRowLength + kPendingTestLength <=
              kProfileCount * kPendingRowLength);

// Low 8 bits of value + 1, without signed overflow for any stored value.
std::uint8_t NextLowByte(std::int32_t value) {
  // Stored numbers count from 0 and the mouse's from 1, so 0 is sent as 1; a stored -1 becomes 0.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) + 1u);
}

const ProfileRecord& RecordOf(const ProfileData& block, int onBoardProfile) {
  return block.Profiles[onBoardProfile - 1];
}

}  // namespace

// Only the exact value 1 marks a change. The flags are just read here, so resetting them after an
// upload is up to the caller.
bool ButtonDataPending(const ProfileData& block, int onBoardProfile) {
  if (onBoardProfile < 1 || onBoardProfile > kOnBoardProfiles) return false;
  const std::int32_t* row = block.PendingUpload + (onBoardProfile - 1) * kPendingRowLength;
  for (int i = 0; i < kPendingTestLength; ++i) {
    if (row[i] == 1) return true;
  }
  return false;
}

// The link and the stop flag are used by reference throughout an upload and must outlive the
// uploader.
SettingsUploader::SettingsUploader(DeviceLink& link, plat::Clock& clock,
                                   const std::atomic<std::int32_t>& stopRequested)
    : link_(link), clock_(clock), stopRequested_(stopRequested), staging_() {}

int SettingsUploader::UploadAll(const ProfileData& block, int force) {
  SendCommand(MakeDeviceCommand(kCommandStartUpload, kStartUploadArgument, 0));
  if (!SendReportRates(block)) return 0;
  if (!SendCpiLevels(block)) return 0;
  if (!SendSettingsBlocks(block)) return 0;
  // Without this, a button that was a macro in the previous upload but is not now would still have
  // its ready flag set, and its old block would be sent again.
  staging_.Clear();
  if (!SendButtonData(block, force)) return 0;
  const int result = SendActiveProfile(block);
  // A stop raised during the last macros is noticed only here, after the active profile has been
  // sent. A result of 0 can therefore mean a stop or a 0 from that last command.
  if (StopRequested()) return 0;
  return result;
}

int SettingsUploader::SendActiveProfile(const ProfileData& block) {
  return SendCommand(
      MakeDeviceCommand(kCommandActiveProfile, NextLowByte(block.CurrentProfile), 0));
}

int SettingsUploader::SendCommand(const DeviceCommand& command) {
  return link_.SetFeature(command.bytes, sizeof command.bytes);
}

int SettingsUploader::SendBlock(std::uint8_t code, std::uint8_t arg,
                                const std::uint8_t (&block)[128]) {
  // The command announces the 128 bytes that follow as two packets of 64. For the settings of
  // profile 1 it starts 0C 01 80 and ends with checksum 0x72.
  SendCommand(MakeDeviceCommand(code, arg, kDataBlockLength));
  link_.WriteUSB(block, kPacketLength);
  // Each block takes at least 200 ms through these two pauses, so the four settings blocks alone
  // need 800 ms.
  clock_.Sleep(kPacketPauseMs);
  const int result = link_.WriteUSB(block + kPacketLength, kPacketLength);
  clock_.Sleep(kPacketPauseMs);
  return result;
}

bool SettingsUploader::StopRequested() const { return stopRequested_.load() != 0; }

bool SettingsUploader::SendReportRates(const ProfileData& block) {
  for (int p = 1; p <= kOnBoardProfiles; ++p) {
    const std::uint8_t interval = ReportInterval(RecordOf(block, p).PollingRate);
    SendCommand(MakeDeviceCommand(kCommandReportRate, static_cast<std::uint8_t>(p), interval));
    if (StopRequested()) return false;
  }
  return true;
}

bool SettingsUploader::SendCpiLevels(const ProfileData& block) {
  for (int p = 1; p <= kOnBoardProfiles; ++p) {
    const std::uint8_t level = NextLowByte(RecordOf(block, p).CpiStep);
    SendCommand(MakeDeviceCommand(kCommandCpiLevel, static_cast<std::uint8_t>(p), level));
    if (StopRequested()) return false;
  }
  return true;
}

bool SettingsUploader::SendSettingsBlocks(const ProfileData& block) {
  for (int p = 1; p <= kOnBoardProfiles; ++p) {
    std::uint8_t settings[128];
    BuildSettingsBlock(RecordOf(block, p), settings);
    SendBlock(kCommandSettingsBlock, static_cast<std::uint8_t>(p), settings);
    if (StopRequested()) return false;
  }
  return true;
}

bool SettingsUploader::SendButtonData(const ProfileData& block, int force) {
  for (int p = 1; p <= kOnBoardProfiles; ++p) {
    // Only force 1 sends every profile; any other value leaves the choice to the pending flags.
    if (force != 1 && !ButtonDataPending(block, p)) continue;
    if (!SendButtonDataOf(block, p)) return false;
  }
  return true;
}

// The button table, a stop check, then every macro of the profile without
// one: a profile's macros go together.
bool SettingsUploader::SendButtonDataOf(const ProfileData& block, int onBoardProfile) {
  const int k = onBoardProfile - 1;
  BuildButtonData(block, k, staging_);
  SendBlock(kCommandButtonTable, static_cast<std::uint8_t>(onBoardProfile), staging_.ButtonTable);
  if (StopRequested()) return false;
  for (int button = 0; button < kButtonsPerProfile; ++button) {
    // The same number stands in byte 2 of the button's table entry, so the mouse can match the
    // two. Index 1, button 0 gives macro 17, held in slot 16.
    const int n = MacroNumber(k, button);
    if (staging_.MacroReady[n - 1] == 1) {
      SendBlock(kCommandMacroBlock, static_cast<std::uint8_t>(n), staging_.MacroBlock[n - 1]);
    }
  }
  return true;
}
