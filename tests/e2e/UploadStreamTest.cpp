// The start-up upload as the mouse receives it: every SetFeature (8 bytes)
// and WriteUSB (64 bytes) that the virtual mouse logs, compared command by
// command with the stream built in the test from the documented command
// and block tables (ExpectedUpload.h) for profiles whose bytes the test knows.
#include "ExpectedUpload.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

using namespace layout;

// The expectation builder against the documented worked examples.
TEST(ExpectedUploadSelfCheck, ReproducesTheDocumentedExamples) {
  // The last byte is 0xFF less the sum of the other seven: 0x01 + 0x88 = 0x89, and 0xFF - 0x89 =
  // 0x76.
  EXPECT_EQ(HexText(DeviceCommand(1, 0x88, 0)), "01 88 00 00 00 00 00 76");
  EXPECT_EQ(ReportInterval(2), 2u);
  // 5 and -1 give the same result as 2, while 0 has its own, 8.
  EXPECT_EQ(ReportInterval(5), 2u);
  EXPECT_EQ(ReportInterval(-1), 2u);
  EXPECT_EQ(ReportInterval(0), 8u);

  Bytes block = StartBlock(4, 0, 0);
  FillDefaultProfile(block, 1);
  // The levels lie four bytes apart. 300 and 256 are both above 255, so each needs a ninth bit
  // beside its low byte.
  PutInt32(block, Record(1) + kCpiLevel_X + 4 * 3, 300);
  PutInt32(block, Record(1) + kCpiLevel_X + 4 * 4, 256);
  PutInt32(block, Record(1) + kSensitivity_X, 26);
  PutInt32(block, Record(1) + kClDPICustom, 0x000061FF);
  PutInt32(block, Record(1) + kLightSwitch, 2);
  PutInt32(block, Record(1) + kLightType, 7);
  PutInt32(block, Record(1) + kColorFlag, 0);
  Bytes settings = SettingsBlockOf(block, 1);
  // 300 is 0x12C, so byte 0x57 holds 0x2C; 256 is 0x100, so byte 0x58 holds 0. The ninth bits are
  // gathered in byte 0x52, one per level: 0x08 + 0x10 + 0x80 = 0x98.
  EXPECT_EQ(settings[0x57], 0x2C);
  EXPECT_EQ(settings[0x58], 0x00);
  EXPECT_EQ(settings[0x52], 0x98);  // levels 3 (300), 4 (256) and 7 (320, the default)
  EXPECT_EQ(settings[0x4A], 0x04);
  // The stored value 0x000061FF goes out low byte first.
  EXPECT_EQ(HexText(Bytes(settings.begin() + 0x68, settings.begin() + 0x6B)), "FF 61 00");
  EXPECT_EQ(HexText(Bytes(settings.begin() + 0x47, settings.begin() + 0x4A)), "02 01 03");
  // With the rest of the record unchanged, this flag turns byte 0x49 from 3 into 5.
  // SettingsBlockOf has to run again after each change to the block.
  PutInt32(block, Record(1) + kColorFlag, 1);
  settings = SettingsBlockOf(block, 1);
  EXPECT_EQ(settings[0x49], 5);
  // A zero light switch clears all three bytes, though the light type is still 7 and the colour
  // flag still 1.
  PutInt32(block, Record(1) + kLightSwitch, 0);
  settings = SettingsBlockOf(block, 1);
  EXPECT_EQ(HexText(Bytes(settings.begin() + 0x47, settings.begin() + 0x4A)), "00 00 00");

  // Button 3 of profile index 1: a macro of two actions repeated twice.
  const ButtonRecord macro =
      ButtonRecord(3, 16).Repeat(2).Action(0, 0x04, 1, 100).Action(1, 0x04, 2, 0);
  std::copy(macro.bytes().begin(), macro.bytes().end(), block.begin() + Button(1, 3));
  const ButtonRecord combination = ButtonRecord(4, 5).KeyCombination(0x06, 0x05);
  std::copy(combination.bytes().begin(), combination.bytes().end(), block.begin() + Button(1, 4));
  const ButtonRecord function21 = ButtonRecord(5, 21).Params(3, 4);
  std::copy(function21.bytes().begin(), function21.bytes().end(), block.begin() + Button(1, 5));
  const ButtonRecord skipped = ButtonRecord(12, 16).Action(0, 0x04, 1, 20);
  std::copy(skipped.bytes().begin(), skipped.bytes().end(), block.begin() + Button(1, 12));
  const ButtonData data = ButtonDataOf(block, 1);
  // Each button has four bytes in the table, so button 3 starts at 12. Its third byte, 0x14, is
  // 20, the number that the macro is listed under below; the fourth is the repeat count.
  EXPECT_EQ(HexText(Bytes(data.table.begin() + 12, data.table.begin() + 16)), "09 00 14 02");
  EXPECT_EQ(HexText(Bytes(data.table.begin() + 16, data.table.begin() + 20)), "00 02 06 00");
  EXPECT_EQ(HexText(Bytes(data.table.begin() + 20, data.table.begin() + 24)), "0A F0 02 03");
  // Button 12 was given a macro too, but its entry at 4 * 12 = 48 stays zero and the list holds
  // button 3's macro alone.
  EXPECT_EQ(HexText(Bytes(data.table.begin() + 48, data.table.begin() + 52)), "00 00 00 00");
  ASSERT_EQ(data.macros.size(), 1u);
  EXPECT_EQ(data.macros[0].first, 20);
  // The macro opens with its repeat count, high byte first. The delay of 100 gives 0x0B and the
  // delay of 0 gives 0x01, to which the second action's state 2 adds 0x80, making 0x81.
  EXPECT_EQ(HexText(Bytes(data.macros[0].second.begin(), data.macros[0].second.begin() + 7)),
            "00 02 0B 04 81 04 00");

  // Delays on both sides of the limit for the one-byte form. 1279 holds 127 tens and still fits as
  // 7F; 1280 holds 128, which would reach the bit that marks state 2. From there on the action has
  // byte 01 and two more bytes follow, the first counting fifties: 1280 / 50 gives 25 (0x19) and
  // 2000 / 50 gives 40 (0x28).
  const ButtonRecord delays = ButtonRecord(0, 16)
                                  .Repeat(1)
                                  .Action(0, 0x04, 1, 2000)
                                  .Action(1, 0x04, 1, 1279)
                                  .Action(2, 0x04, 1, 1280)
                                  .Action(3, 0x04, 1, 20);
  std::copy(delays.bytes().begin(), delays.bytes().end(), block.begin() + Button(0, 0));
  const ButtonData delayData = ButtonDataOf(block, 0);
  ASSERT_FALSE(delayData.macros.empty());
  EXPECT_EQ(
      HexText(Bytes(delayData.macros[0].second.begin(), delayData.macros[0].second.begin() + 16)),
      "00 01 01 04 28 02 7F 04 01 04 19 02 03 04 00 00");

  // Row p - 1 and the first value of row p: 16 values.
  PutInt32(block, kPendingUpload + 4 * 60, 1);  // first value of row 4 only
  // Rows have 15 values, so profile 4 looks at values 45 to 60 and profile 3 at 30 to 45: value 60
  // concerns profile 4 but not 3.
  EXPECT_TRUE(ProfilePending(block, 4));
  EXPECT_FALSE(ProfilePending(block, 3));
  // Value 45 is the last that profile 3 looks at; profile 2 stops at 30.
  PutInt32(block, kPendingUpload + 4 * 45, 1);  // first value of row 3
  EXPECT_TRUE(ProfilePending(block, 3));
  EXPECT_FALSE(ProfilePending(block, 2));
}

class UploadStream : public MonitorTest {
 protected:
  // A member rather than a local, so it exists before the test body changes the registry and is
  // destroyed after it, also when an ASSERT returns early.
  PointerRegistrySaver savedRegistry_;
};

// Profiles, registry and mouse are set up before the monitor starts, because its start-up upload
// is built from them.
TEST_F(UploadStream, StartUpUploadIsTheDocumentedStreamCommandByCommand) {
  const FolderProfiles profiles = UploadProfiles();
  profiles.Lay(folder);
  const PointerRegistry registry = QuietPointerRegistry();
  ASSERT_TRUE(SetPointerRegistry(registry));
  folder.SetMousePresent(true);

  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  const Bytes block = profiles.Expected(registry);
  Bytes section;
  std::string error;
  ASSERT_TRUE(ReadSharedSection(&section, &error)) << error;
  // Compared apart from the stream, so that a wrong block can be told from a wrong encoding of a
  // right one.
  EXPECT_TRUE(BlocksEqual(block, section)) << "the block the upload is built from";

  // At start-up the upload is forced: every on-board profile's button table
  // and macros are sent, though no PendingUpload flag is set.
  const std::vector<ExpectedCommand> stream = ExpectedUpload(block, true);
  const std::size_t count = WriteCount(stream);
  int start = -1;
  // Allows 100 ms for each write, commands included, although only the packets are followed by
  // that wait, and 15 s more for start-up.
  const DWORD bound = static_cast<DWORD>(count * 100 + 15000);
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<DriverCall> writes = folder.MouseLog().Writes();
        start = FindUploadStart(writes);
        // The test for -1 comes first, since adding the unsigned count to a negative start would
        // wrap.
        return start >= 0 && writes.size() >= start + count;
      },
      bound, 100))
      << "the upload did not complete within " << bound << " ms\n"
      << folder.MouseLog().Text();
  const std::vector<DriverCall> writes = folder.MouseLog().Writes();
  EXPECT_EQ(start, 0) << "writes came before the upload's command 1";
  EXPECT_TRUE(StreamMatches(stream, writes, static_cast<std::size_t>(start)));
  // Five times the wait after a packet, enough for a stray further write to reach the log. The
  // wait above asked only for at least count writes; the size check below asks for exactly that
  // many.
  Sleep(500);
  const std::vector<DriverCall> after = folder.MouseLog().Writes();
  EXPECT_EQ(after.size(), start + count) << "writes after the upload's command 2:\n"
                                         << folder.MouseLog().Text();
}

}  // namespace
}  // namespace e2e
