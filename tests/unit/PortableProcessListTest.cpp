#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/portable/PortableProcessList.h"

namespace {

TEST(PortableProcessList, SnapshotKeepsTheListAsTakenAndCutsLongNames) {
  plat::PortableProcessList processes;
  processes.SetProcesses({{4, "game.exe"}, {8, std::string(300, 'n')}});
  const plat::ObjectHandle snapshot = processes.Snapshot();
  processes.SetProcesses({});

  plat::ProcessEntry entry;
  ASSERT_TRUE(processes.First(snapshot, entry));
  EXPECT_EQ(entry.processId, 4u);
  EXPECT_STREQ(entry.exeFile, "game.exe");
  ASSERT_TRUE(processes.Next(snapshot, entry));
  EXPECT_EQ(entry.processId, 8u);
  EXPECT_EQ(std::strlen(entry.exeFile), 259u);
  EXPECT_FALSE(processes.Next(snapshot, entry));
  EXPECT_EQ(processes.OpenSnapshots(), 1u);
  processes.Close(snapshot);
  EXPECT_EQ(processes.OpenSnapshots(), 0u);

  processes.FailSnapshots(true);
  EXPECT_EQ(processes.Snapshot(), 0u);
  EXPECT_EQ(processes.OpenSnapshots(), 0u);
}

}  // namespace
