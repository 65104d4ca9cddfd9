// The wall time of the start-up full upload against the waits the upload
// is made of: 100 ms after each 64-byte packet, that is 0.8 s for the
// four settings blocks plus 0.2 s for each button table and each on-board
// macro. Measured from the virtual mouse's time stamps in vmouse.log, from
// the first SetFeature (command 1) to the final command 2, which follows the
// last packet's 100 ms wait. The ratio (goal: 1.02 or less) is printed and
// recorded; it never fails the test.
#include <cstdio>
#include <functional>

#include "BenchFigures.h"
#include "ExpectedUpload.h"
#include "MonitorTest.h"
#include "SystemPointer.h"
#include "TestProfiles.h"

namespace e2e {
namespace {

using Benchmark = MonitorTest;

// Lays out the profiles, starts the monitor (start() gives its window) with
// the mouse present, and measures its start-up upload.
void MeasureStartUpUpload(ProgramFolder& folder, const std::function<HWND()>& start,
                          const FolderProfiles& profiles, const char* name, const char* figure) {
  const PointerRegistrySaver savedRegistry;
  profiles.Lay(folder);
  ASSERT_TRUE(SetPointerRegistry(QuietPointerRegistry()));
  folder.SetMousePresent(true);
  const Bytes block = profiles.Expected(QuietPointerRegistry());
  const std::vector<ExpectedCommand> stream = ExpectedUpload(block, true);
  const std::size_t count = WriteCount(stream);
  std::size_t packets = 0;
  for (const ExpectedCommand& command : stream) packets += command.packets.size();

  ASSERT_NE(start(), nullptr);
  int first = -1;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<DriverCall> writes = folder.MouseLog().Writes();
        first = FindUploadStart(writes);
        return first >= 0 && writes.size() >= first + count;
      },
      static_cast<DWORD>(count * 100 + 15000), 50))
      << "the upload did not complete\n"
      << folder.MouseLog().Text();
  const std::vector<DriverCall> writes = folder.MouseLog().Writes();
  // The measurement is only meaningful for the documented stream.
  ASSERT_TRUE(StreamMatches(stream, writes, static_cast<std::size_t>(first)));

  const DriverCall& begin = writes[first];
  const DriverCall& last = writes[first + count - 1];  // command 2
  const DriverCall& lastPacket = writes[first + count - 2];
  const double specified = 0.1 * static_cast<double>(packets);
  const double measured = (last.ms - begin.ms) / 1000.0;
  const double toLastWait = (lastPacket.ms + 100 - begin.ms) / 1000.0;
  const double ratio = measured / specified;
  std::printf(
      "%s: %zu commands, %zu packets; specified waits %.3f s; measured %.3f s to command 2 "
      "(%.3f s to the last packet's wait); ratio %.4f (goal 1.02 or less)\n",
      name, stream.size(), packets, specified, measured, toLastWait, ratio);
  bench::PrintFigure(std::string("upload_") + figure + "_ratio", ratio);
  ::testing::Test::RecordProperty("Packets", static_cast<int>(packets));
  ::testing::Test::RecordProperty("SpecifiedMs", static_cast<int>(packets * 100));
  ::testing::Test::RecordProperty("MeasuredMs", static_cast<int>(last.ms - begin.ms));
  char text[16];
  std::snprintf(text, sizeof text, "%.4f", ratio);
  ::testing::Test::RecordProperty("Ratio", text);
}

// The upload profiles with 14 on-board macros: 4 settings blocks, 4 button
// tables and the macros, 2 packets each.
TEST_F(Benchmark, FullUploadAtStartUpWithMacros) {
  MeasureStartUpUpload(
      folder, [this] { return WaitForMonitorWindow(StartMonitor()); }, UploadProfiles(),
      "full upload with macros", "macros");
}

// Five default profiles: no on-board macro, 16 packets (1.6 s).
TEST_F(Benchmark, FullUploadAtStartUpOfDefaultProfiles) {
  FolderProfiles defaults;
  defaults.currentProfile = 0;
  MeasureStartUpUpload(
      folder, [this] { return WaitForMonitorWindow(StartMonitor()); }, defaults,
      "full upload of default profiles", "defaults");
}

}  // namespace
}  // namespace e2e
