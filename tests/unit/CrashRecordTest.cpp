// The plain logic of the crash response: the limit of three restarts in ten
// minutes, the restart record's text, and the dump files' names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/CrashRecord.h"

namespace {

using namespace plat::crash;

constexpr std::uint64_t kStart = 1766122800;  // 2025-12-19 05:40 UTC

RestartHistory History(const std::vector<std::uint64_t>& times) {
  RestartHistory history;
  // Nothing checks the length here: the list must fit the array in RestartHistory. The cases pass
  // three times at most.
  for (std::uint64_t time : times) history.times[history.count++] = time;
  return history;
}

std::vector<std::uint64_t> Times(const RestartHistory& history) {
  // Copies only the first `count` entries; what lies behind them in the array is not compared.
  return std::vector<std::uint64_t>(history.times, history.times + history.count);
}

std::string Record(const RestartHistory& history, std::uint64_t now, const char* outcome) {
  char text[512];
  const std::size_t length = FormatRestartRecord(history, now, outcome, text, sizeof text);
  // The length leaves out the closing 0. When the text does not fit, the length is 0 and this
  // gives an empty string.
  return std::string(text, length);
}

TEST(RestartLimit, AllowsThreeRestartsWithinTenMinutesAndNoFourth) {
  RestartHistory history;
  EXPECT_TRUE(TakeRestart(history, kStart));
  EXPECT_TRUE(TakeRestart(history, kStart + 1));
  EXPECT_TRUE(TakeRestart(history, kStart + 599));
  // The first restart is 599 seconds old and still counts, so this one is refused. A refused
  // restart is not added to the list either.
  EXPECT_FALSE(TakeRestart(history, kStart + 599));
  EXPECT_EQ(Times(history), (std::vector<std::uint64_t>{kStart, kStart + 1, kStart + 599}));
}

TEST(RestartLimit, CountsOnlyTheRestartsWithinTheWindowAroundNow) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> before;
    std::uint64_t now;
    bool allowed;
    std::vector<std::uint64_t> after;
  };
  const std::uint64_t t = kStart;
  // A time counts while it is less than 600 seconds from now, in either direction. With now at t +
  // 600 the entry t drops out and leaves room; at t + 599 it still counts. A clock set back by 60
  // seconds leaves the entries slightly in the future, where they still count, while a day's
  // difference drops them. An allowed restart removes the dropped entries and adds itself; a
  // refusal leaves the list as it was.
  const Case cases[] = {
      {"the oldest of three is exactly ten minutes old", {t, t + 10, t + 20}, t + 600, true,
       {t + 10, t + 20, t + 600}},
      {"the oldest of three is a second short of ten minutes", {t, t + 10, t + 20}, t + 599,
       false, {t, t + 10, t + 20}},
      {"all three are older than the window", {t, t + 10, t + 20}, t + 3600, true, {t + 3600}},
      {"the clock was set back by a minute: they still count", {t, t + 10, t + 20}, t - 60, false,
       {t, t + 10, t + 20}},
      {"the clock was set back by a day: they no longer count", {t, t + 10, t + 20}, t - 86400,
       true, {t - 86400}},
      {"none yet", {}, t, true, {t}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartHistory history = History(c.before);
    EXPECT_EQ(TakeRestart(history, c.now), c.allowed);
    EXPECT_EQ(Times(history), c.after);
  }
}

TEST(RestartRecord, ReadsBackWhatItWrote) {
  const RestartHistory history = History({kStart, kStart + 30});
  const std::string text = Record(history, kStart + 30, outcome::kRestarted);
  EXPECT_EQ(text, "restarts 1766122800 1766122830\r\nlast 1766122830 restarted\r\n");
  // Only the restarts line is read back. The time in the last line does not count as another
  // restart.
  EXPECT_EQ(Times(ParseRestartRecord(text.data(), text.size())), Times(history));

  // An empty history still writes the bare word restarts, which reads back as no restarts.
  const std::string none = Record(RestartHistory{}, kStart, outcome::kLimitReached);
  EXPECT_EQ(none, "restarts\r\nlast 1766122800 not restarted: 3 restarts within 10 minutes\r\n");
  EXPECT_EQ(ParseRestartRecord(none.data(), none.size()).count, 0);
}

TEST(RestartRecord, ADamagedRecordCountsFewerRestartsNeverMore) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::uint64_t> times;
  };
  // A bad word is skipped whole and reading goes on: x6 and -7 are dropped while 8 is kept. The
  // 21-digit number is too large for 64 bits and is dropped too, but the 9 after it counts. Beyond
  // three, the first ones stay. The binary text is given its length, 3 bytes plus 10 characters,
  // because the leading 0 would otherwise end it; its line does not begin with restarts, so
  // nothing is read.
  const Case cases[] = {
      {"empty", "", {}},
      {"no line break at the end", "restarts 5 6", {5, 6}},
      {"words that are no numbers", "restarts 5 x6 -7 8\n", {5, 8}},
      {"more than the limit", "restarts 1 2 3 4 5\n", {1, 2, 3}},
      {"a number too long", "restarts 123456789012345678901 9\n", {9}},
      {"other lines first", "last 7 restarted\r\nrestarts 3\r\n", {3}},
      {"only the first restarts line", "restarts 1\nrestarts 2 3\n", {1}},
      {"binary", std::string("\0\xff\x01restarts 4", 13), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Times(ParseRestartRecord(c.text.data(), c.text.size())), c.times);
  }
}

TEST(RestartRecord, ATextThatDoesNotFitIsNotWrittenAtAll) {
  const RestartHistory history = History({kStart, kStart + 1, kStart + 2});
  const std::string full = Record(history, kStart + 2, outcome::kLockKept);
  // One byte more than the text, for the closing 0: the smallest buffer that works.
  std::vector<char> buffer(full.size() + 1, 'x');
  EXPECT_EQ(FormatRestartRecord(history, kStart + 2, outcome::kLockKept, buffer.data(),
                                buffer.size()),
            full.size());
  EXPECT_EQ(FormatRestartRecord(history, kStart + 2, outcome::kLockKept, buffer.data(),
                                buffer.size() - 1),
            0u);
  // The call before had filled the buffer with the whole text, so a 0 here shows that the failed
  // call emptied it.
  EXPECT_EQ(buffer[0], '\0');
}

TEST(DumpNames, CarryTheLocalTimeAndTheProcess) {
  char name[64];
  // The 32 characters are 8 for "monitor-", 8 for the date, a dash, 6 for the time, a dash, 4 for
  // the process and 4 for ".dmp".
  ASSERT_EQ(FormatDumpName({2026, 12, 9, 7, 5, 3}, 4242, name, sizeof name), 32u);
  EXPECT_STREQ(name, "monitor-20261209-070503-4242.dmp");
  EXPECT_TRUE(IsDumpName(name));
  // A buffer of 32 has no room for the closing 0, so nothing is returned.
  EXPECT_EQ(FormatDumpName({2026, 12, 9, 7, 5, 3}, 4242, name, 32), 0u);
}

TEST(DumpNames, OnlyTheDumpsOwnNamesAreDumps) {
  for (const char* name : {"monitor-20261209-070503-1.dmp", "monitor-20261209-070503-99999.dmp"}) {
    EXPECT_TRUE(IsDumpName(name)) << name;
  }
  // Near misses: no process number, a date or time one digit short, something after the ending,
  // another ending, a capital M.
  for (const char* name :
       {"restarts.txt", "monitor-20261209-070503-.dmp", "monitor-2026129-070503-1.dmp",
        "monitor-20261209-70503-1.dmp", "monitor-20261209-070503-1.dmp.bak",
        "monitor-20261209-070503-1.txt", "Monitor-20261209-070503-1.dmp", "monitor-.dmp", ""}) {
    EXPECT_FALSE(IsDumpName(name)) << name;
  }
}

TEST(DumpNames, OrderByTimeThenProcess) {
  // Processes 9 and 10 share a second. Compared as text, 10 would come before 9, so the numbers
  // must be compared by value.
  const std::vector<const char*> oldestFirst = {
      "monitor-20251231-235959-7.dmp", "monitor-20260101-000000-9.dmp",
      "monitor-20260101-000000-10.dmp", "monitor-20260101-000001-1.dmp"};
  for (std::size_t i = 0; i < oldestFirst.size(); ++i) {
    for (std::size_t j = 0; j < oldestFirst.size(); ++j) {
      // Tries each pair both ways, and each name against itself, which must not be older: the
      // strict order a sort needs.
      EXPECT_EQ(DumpIsOlder(oldestFirst[i], oldestFirst[j]), i < j)
          << oldestFirst[i] << " / " << oldestFirst[j];
    }
  }
}

}  // namespace
