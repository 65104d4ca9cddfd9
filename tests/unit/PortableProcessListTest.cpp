/*
 * Checks plat::PortableProcessList, which serves a list of processes set by the test. Snapshot
 * copies the list behind a handle, First and Next walk that copy, and Close gives the handle back.
 * The name comparison is tested apart from the snapshots.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/portable/PortableProcessList.h"

namespace {

TEST(PortableProcessList, SnapshotKeepsTheListAsTakenAndCutsLongNames) {
  plat::PortableProcessList processes;
  processes.SetProcesses({{4, "game.exe"}, {8, std::string(300, 'n')}});
  const plat::ObjectHandle snapshot = processes.Snapshot();
  // Emptying the list here proves that the walk below reads the snapshot and not the live list.
  processes.SetProcesses({});

  plat::ProcessEntry entry;
  ASSERT_TRUE(processes.First(snapshot, entry));
  EXPECT_EQ(entry.processId, 4u);
  EXPECT_STREQ(entry.exeFile, "game.exe");
  ASSERT_TRUE(processes.Next(snapshot, entry));
  EXPECT_EQ(entry.processId, 8u);
  // The 300 letters are cut to 259, which leaves room for the terminating zero in a field of 260.
  EXPECT_EQ(std::strlen(entry.exeFile), 259u);
  EXPECT_FALSE(processes.Next(snapshot, entry));
  EXPECT_EQ(processes.OpenSnapshots(), 1u);
  processes.Close(snapshot);
  EXPECT_EQ(processes.OpenSnapshots(), 0u);

  processes.FailSnapshots(true);
  EXPECT_EQ(processes.Snapshot(), 0u);
  EXPECT_EQ(processes.OpenSnapshots(), 0u);
}

// Names compare as lstrcmpiA compares them in the Western code page.
TEST(PortableProcessList, NamesCompareWithoutCaseAccentedLettersIncluded) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The octal escapes end after three digits, whereas a hex escape before "cran" would take the c
  // as one more digit.
  const Case cases[] = {
      {"Game.EXE", "game.exe", true},
      {"\311CRAN.EXE", "\351cran.exe", true},          // octal: É and é
      {"\xC0\xDE\x8A\x9F", "\xE0\xFE\x9A\xFF", true},  // À Þ Š Ÿ
      {"\xD7", "\xF7", false},                         // × and ÷ are no letters
      {"\351cran.exe", "ecran.exe", false},
      {"game.exe", "game.ex", false},
      {"", "", true},
  };
  plat::PortableProcessList processes;
  for (const Case& c : cases) {
    EXPECT_EQ(processes.SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
    // The swapped call makes sure that the result does not depend on the argument order.
    EXPECT_EQ(processes.SameNameIgnoringCase(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
