/*
 * Checks plat::PortableShell, which keeps the shown notification icons and the programs that may
 * be opened. NotifyIcon takes an operation number, 0 to add and 2 to delete, and a record whose
 * window and id identify the icon. Failures, time-outs and a shell restart are set off by the
 * test, and an optional CallLog receives one line per logged call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/portable/PortableShell.h"

namespace {

using plat::NotifyResult;

// Sets only the two fields that IconShown looks an icon up by; the rest keep the record's
// defaults.
plat::NotifyIconRecord IconOfWindow0x10001() {
  plat::NotifyIconRecord record;
  record.window = 0x10001;
  record.id = 102;
  return record;
}

TEST(PortableShell, IconIsShownBetweenAddAndDeleteOnly) {
  plat::PortableShell shell;
  const plat::NotifyIconRecord record = IconOfWindow0x10001();
  // Deleting an icon that was not added fails, and so does adding the same one twice.
  EXPECT_EQ(shell.NotifyIcon(2, record), NotifyResult::kFailed);
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kDone);
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kFailed);
  EXPECT_TRUE(shell.IconShown(0x10001, 102));
  EXPECT_EQ(shell.NotifyIcon(2, record), NotifyResult::kDone);
  EXPECT_FALSE(shell.IconShown(0x10001, 102));
  shell.FailNotifyIcon(true);
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kFailed);
  EXPECT_FALSE(shell.IconShown(0x10001, 102));
}

TEST(PortableShell, TimedOutCallsChangeNothingAndARestartDropsEveryIcon) {
  plat::PortableShell shell;
  const plat::NotifyIconRecord record = IconOfWindow0x10001();
  // The count is used up by the next two calls. Both leave the icon unshown, so the third call
  // adds it as if it were the first.
  shell.TimeOutNotifyIcon(2);
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kTimedOut);
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kTimedOut);
  EXPECT_FALSE(shell.IconShown(0x10001, 102));
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kDone);
  shell.RestartShell();
  EXPECT_FALSE(shell.IconShown(0x10001, 102));
  // The add succeeds again because the restart forgot the icon; had it been kept, this would fail
  // as a duplicate.
  EXPECT_EQ(shell.NotifyIcon(0, record), NotifyResult::kDone);
}

TEST(PortableShell, UnterminatedTipIsLoggedWithinItsField) {
  plat::CallLog log;
  plat::PortableShell shell(&log);
  plat::NotifyIconRecord record;
  record.window = 65537;
  record.id = 102;
  record.flags = 7;
  record.callbackMessage = 1036;
  record.icon = 524289;
  // Fills the whole field and leaves no terminating zero, so the logged text has to stop at the
  // field's 128 bytes.
  std::memset(record.tip, 'a', sizeof record.tip);
  shell.NotifyIcon(0, record);
  EXPECT_EQ(
      log.Lines().at(0),
      "NotifyIcon 0 id=102 flags=7 msg=1036 window=65537 icon=524289 tip=" + std::string(128, 'a'));
}

TEST(PortableShell, OpensOnlyRegisteredProgramsAndRunsTheirCallbackAndKeepsEveryPath) {
  plat::CallLog log;
  plat::PortableShell shell(&log);
  int started = 0;
  shell.AddProgram("C:\\app\\HalvarOSD.exe", [&] { ++started; });
  // The doubled backslash still matches the registered path, yet the log and the list of opened
  // paths keep the spelling that was passed in.
  EXPECT_TRUE(shell.Open("C:\\app\\\\HalvarOSD.exe"));
  EXPECT_FALSE(shell.Open("C:\\app\\Brellcast.exe"));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ShellOpen C:\\app\\\\HalvarOSD.exe",
                                                   "ShellOpen C:\\app\\Brellcast.exe"}));
  // The paths asked for are kept whether the log records or not.
  log.SetRecording(false);
  // A null path opens nothing and is kept as an empty string.
  EXPECT_FALSE(shell.Open(nullptr));
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(shell.Opened(),
            (std::vector<std::string>{"C:\\app\\\\HalvarOSD.exe", "C:\\app\\Brellcast.exe", ""}));
}

}  // namespace
