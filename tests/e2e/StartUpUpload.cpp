/*
 * Derives the expected writes from the live shared block, waits until the log holds that many from
 * the upload's start, then compares the two.
 */
#include "StartUpUpload.h"

#include <string>
#include <vector>

#include "ExpectedUpload.h"
#include "SharedSection.h"
#include "Wait.h"

namespace e2e {

::testing::AssertionResult StartUpUploadMatches(const ProgramFolder& folder) {
  Bytes block;
  std::string error;
  if (!ReadSharedSection(&block, &error)) return ::testing::AssertionFailure() << error;
  const std::vector<ExpectedCommand> stream = ExpectedUpload(block, true);
  const std::size_t count = WriteCount(stream);
  int start = -1;
  const bool complete = WaitFor(
      [&] {
        const std::vector<DriverCall> writes = folder.MouseLog().Writes();
        start = FindUploadStart(writes);
        // Testing start first matters: -1 would wrap in the unsigned sum.
        return start >= 0 && writes.size() >= start + count;
      },
      static_cast<DWORD>(count * 100 + 15000), 100);
  if (!complete) {
    return ::testing::AssertionFailure() << "the upload did not complete\n"
                                         << folder.MouseLog().Text();
  }
  return StreamMatches(stream, folder.MouseLog().Writes(), static_cast<std::size_t>(start));
}

}  // namespace e2e
