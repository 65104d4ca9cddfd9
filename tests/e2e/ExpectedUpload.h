// The byte stream that UploadAll sends to the mouse for a settings block,
// built independently of the monitor's sources from the documented tables
// (DeviceCommand and its checksum, ReportInterval, SettingsBlock,
// ButtonFunctionTable, the MacroBlock encoding, the BuiltInShortcut blocks,
// MacroNumber, the pending rule), and the checker that compares it with what
// the virtual mouse logged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExpectedBlock.h"
#include "VirtualMouseLog.h"

namespace e2e {

// One command of the stream: the 8-byte SetFeature and the two 64-byte
// WriteUSB packets of its block, if it has one.
struct ExpectedCommand {
  std::string what;  // "command 13 (button table) for on-board profile 2"
  Bytes command;
  std::vector<Bytes> packets;
};

// DeviceCommand: code, bytes 1 and 2, the rest 0, then the checksum.
Bytes DeviceCommand(unsigned code, unsigned byte1, unsigned byte2);
// The command the monitor starts the mouse with, and the one that asks for
// its active on-board profile.
inline const Bytes kStartCommand = HexBytes("01 88 00 00 00 00 00 76");
inline const Bytes kActiveProfileCommand = HexBytes("02");
// ReportInterval of a PollingRate.
unsigned ReportInterval(std::int32_t pollingRate);
// The 128-byte SettingsBlock of record `record` (0 to 3) of block.
Bytes SettingsBlockOf(const Bytes& block, int record);
// The 128-byte ButtonTable of record `record` and the MacroBlocks it makes
// ready, indexed by MacroNumber (1 to 64).
struct ButtonData {
  Bytes table;
  std::vector<std::pair<int, Bytes>> macros;  // in button order
};
ButtonData ButtonDataOf(const Bytes& block, int record);
// Whether on-board profile p (1 to 4) is pending: any of the 16 int32 from
// row p - 1 of PendingUpload is exactly 1.
bool ProfilePending(const Bytes& block, int onBoardProfile);

// UploadAll(force) over block.
std::vector<ExpectedCommand> ExpectedUpload(const Bytes& block, bool force);
// The number of driver writes (SetFeature and WriteUSB) of the stream.
std::size_t WriteCount(const std::vector<ExpectedCommand>& stream);

// The stream of writes that begins at write index `from` of the log's writes
// equals the expected one, command by command; the failure names the first
// differing command with its index and both byte texts.
::testing::AssertionResult StreamMatches(const std::vector<ExpectedCommand>& expected,
                                         const std::vector<DriverCall>& writes, std::size_t from);

// Index (among log.Writes()) of the first command 1 (01 88 ...) at or after
// write index `from`, or -1.
int FindUploadStart(const std::vector<DriverCall>& writes, std::size_t from = 0);

}  // namespace e2e
