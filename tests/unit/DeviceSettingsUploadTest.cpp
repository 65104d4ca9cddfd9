/*
 * Checks SettingsUploader, which sends all profiles to the mouse as a series of commands, 64-byte
 * packets and waits. A fake link and a fake clock write to one shared log, so the order of writes
 * and waits is tested together. Expected sequences are put together from the same kind of rows:
 * the settings for all four profiles, then button tables each followed by their macros, and last
 * the active profile. The link can also raise the stop flag in the middle of an upload, to show
 * where the uploader looks at it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/SettingsBlock.h"
#include "device/SettingsUpload.h"

namespace {

using Sequence = std::vector<std::string>;

// Rows as the fakes record them: "F cc aa bb" for a command (its code and
// first two arguments), "W 64" for a packet, "S 100" for a wait.
std::string CommandRow(int code, int arg1, int arg2) {
  char row[32];
  std::snprintf(row, sizeof row, "F %02X %02X %02X", code, arg1, arg2);
  return row;
}

void AddCommand(Sequence& sequence, int code, int arg1, int arg2) {
  sequence.push_back(CommandRow(code, arg1, arg2));
}

// A block goes out as its command followed by two packets, with a wait of 100 ms after each
// packet.
void AddBlock(Sequence& sequence, int code, int arg) {
  AddCommand(sequence, code, arg, 0x80);
  sequence.insert(sequence.end(), {"W 64", "S 100", "W 64", "S 100"});
}

testing::AssertionResult SequenceMatches(const Sequence& actual, const Sequence& expected) {
  // Running to the longer length makes a missing or surplus row count as a difference. Only the
  // first one is reported, since a single missing row shifts all the rows after it.
  const std::size_t rows = std::max(actual.size(), expected.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string got = i < actual.size() ? actual[i] : "(nothing)";
    const std::string want = i < expected.size() ? expected[i] : "(nothing)";
    if (got != want) {
      return testing::AssertionFailure()
             << "row " << i << ": expected \"" << want << "\", got \"" << got << "\" ("
             << actual.size() << " rows, " << expected.size() << " expected)";
    }
  }
  return testing::AssertionSuccess();
}

// Records every write; can raise the stop flag when it sees a given command,
// as a removal of the mouse would while that command is under way.
class RecordingLink : public DeviceLink {
 public:
  RecordingLink(Sequence& log, std::atomic<std::int32_t>& stopFlag)
      : log_(log), stopFlag_(stopFlag) {}

  int SetFeature(const std::uint8_t* buffer, int length) override {
    EXPECT_EQ(length, 8);
    unsigned sum = 0;
    for (int i = 0; i < 8; ++i) sum += buffer[i];
    EXPECT_EQ(sum % 256, 0xFFu) << "checksum";
    for (int i = 3; i < 7; ++i) EXPECT_EQ(buffer[i], 0) << "byte " << i;
    log_.push_back(CommandRow(buffer[0], buffer[1], buffer[2]));
    // The flag goes up before the call returns, so the next check the uploader makes already sees
    // it.
    if (log_.back() == stopOn) stopFlag_ = 1;
    // Each call returns a different number, which lets a test tell whose result UploadAll passed
    // on.
    return ++featureCalls;
  }

  int WriteUSB(const std::uint8_t* buffer, int length) override {
    log_.push_back("W " + std::to_string(length));
    // The bytes are copied, as the uploader may reuse its buffer after the call.
    packets.emplace_back(buffer, buffer + length);
    // A value that SetFeature does not return here, so a packet's result cannot be mistaken for a
    // command's.
    return -7;
  }

  // Has to be written exactly as CommandRow formats it, for example "F 0C 02 80".
  std::string stopOn;
  int featureCalls = 0;
  std::vector<std::vector<std::uint8_t>> packets;

 private:
  Sequence& log_;
  std::atomic<std::int32_t>& stopFlag_;
};

class CountingClock : public plat::Clock {
 public:
  explicit CountingClock(Sequence& log) : log_(log) {}
  // Returns at once, so the many waits of an upload cost no time and appear only as rows in the
  // log.
  void Sleep(std::uint32_t ms) override { log_.push_back("S " + std::to_string(ms)); }
  std::uint64_t NowMs() override { return 0; }

 private:
  Sequence& log_;
};

class SettingsUploadTest : public testing::Test {
 protected:
  SettingsUploadTest() : block_(new ProfileData()) {
    std::memset(block_.get(), 0, sizeof(ProfileData));
    block_->CurrentProfile = 1;
    // Polling rates and CPI steps differ from profile to profile, so values sent for the wrong
    // profile show up in the log.
    const std::int32_t pollingRates[4] = {0, 1, 2, 3};
    const std::int32_t cpiSteps[4] = {0, 1, 2, 7};
    for (int k = 0; k < 4; ++k) {
      block_->Profiles[k].PollingRate = pollingRates[k];
      block_->Profiles[k].CpiStep = cpiSteps[k];
    }
  }

  // Steps 1 to 4, the same for every upload of this block.
  static Sequence SettingsPhase() {
    Sequence expected;
    AddCommand(expected, 1, 0x88, 0);
    // The report intervals for polling rates 0 to 3. The levels further down are CpiStep + 1, so
    // steps 0, 1, 2, 7 become 1, 2, 3, 8.
    const int intervals[4] = {8, 4, 2, 1};
    for (int p = 1; p <= 4; ++p) AddCommand(expected, 3, p, intervals[p - 1]);
    const int levels[4] = {1, 2, 3, 8};
    for (int p = 1; p <= 4; ++p) AddCommand(expected, 4, p, levels[p - 1]);
    for (int p = 1; p <= 4; ++p) AddBlock(expected, 12, p);
    return expected;
  }

  // Macros on profile index 0 (a shortcut on button 0, a user macro on
  // button 3) and index 2 (button 15).
  void GiveMacros() {
    block_->Profiles[0].MacroKeyInfo[0].FunctionType = 48;
    block_->Profiles[0].MacroKeyInfo[3].FunctionType = 16;
    block_->Profiles[2].MacroKeyInfo[15].FunctionType = 16;
  }

  static Sequence FullUploadWithMacros() {
    // The macro numbers are 16 * profile index + button + 1: buttons 0 and 3 of index 0 give 1 and
    // 4, and button 15 of index 2 gives 32 + 15 + 1 = 48. Each macro block comes right after the
    // table of its own profile.
    Sequence expected = SettingsPhase();
    AddBlock(expected, 13, 1);
    AddBlock(expected, 15, 1);
    AddBlock(expected, 15, 4);
    AddBlock(expected, 13, 2);
    AddBlock(expected, 13, 3);
    AddBlock(expected, 15, 48);
    AddBlock(expected, 13, 4);
    AddCommand(expected, 2, 2, 0);
    return expected;
  }

  // The order of these members matters: the link and the clock keep references to log_ and stop_,
  // and the uploader is built from both, so each must be declared after what it uses.
  Sequence log_;
  std::atomic<std::int32_t> stop_{0};
  RecordingLink link_{log_, stop_};
  CountingClock clock_{log_};
  std::unique_ptr<ProfileData> block_;
  std::unique_ptr<SettingsUploader> uploader_{new SettingsUploader(link_, clock_, stop_)};
};

TEST_F(SettingsUploadTest, NothingPendingSendsSettingsAndActiveProfileOnly) {
  // The macros are there but neither forced nor pending, so no table or macro block may appear.
  GiveMacros();
  const int result = uploader_->UploadAll(*block_, 0);
  Sequence expected = SettingsPhase();
  AddCommand(expected, 2, 2, 0);
  EXPECT_TRUE(SequenceMatches(log_, expected));
  EXPECT_EQ(result, link_.featureCalls);  // the last SetFeature's, not a packet's
}

TEST_F(SettingsUploadTest, SettingsBlocksGoAsTwoHalvesOfEachRecordsBlock) {
  // The fifth record gets a value as well, although only four are sent: eight packets, two per
  // record.
  for (int k = 0; k < 5; ++k) block_->Profiles[k].Sensitivity_X = 10 + k;
  uploader_->UploadAll(*block_, 0);
  ASSERT_EQ(link_.packets.size(), 8u);
  for (int k = 0; k < 4; ++k) {
    std::uint8_t expected[128];
    BuildSettingsBlock(block_->Profiles[k], expected);
    std::vector<std::uint8_t> sent = link_.packets[2 * k];
    sent.insert(sent.end(), link_.packets[2 * k + 1].begin(), link_.packets[2 * k + 1].end());
    EXPECT_EQ(sent, std::vector<std::uint8_t>(expected, expected + 128)) << "record " << k;
  }
}

TEST_F(SettingsUploadTest, ForceSendsEveryButtonTableAndEachProfilesMacros) {
  GiveMacros();
  // The tables of profiles 2 and 4 go out too, although those profiles have no macros.
  uploader_->UploadAll(*block_, 1);
  EXPECT_TRUE(SequenceMatches(log_, FullUploadWithMacros()));
}

// The staging is cleared at each upload: a macro taken off its button
// between two uploads of the same uploader is not sent again.
TEST_F(SettingsUploadTest, MacroRemovedBetweenUploadsIsNotSentAgain) {
  GiveMacros();
  uploader_->UploadAll(*block_, 1);
  ASSERT_TRUE(SequenceMatches(log_, FullUploadWithMacros()));
  // The shortcut on button 0 stays, so macro 1 is still expected, while macros 4 and 48 must
  // disappear.
  block_->Profiles[0].MacroKeyInfo[3].FunctionType = 0;
  block_->Profiles[2].MacroKeyInfo[15].FunctionType = 0;
  log_.clear();
  uploader_->UploadAll(*block_, 1);
  Sequence expected = SettingsPhase();
  AddBlock(expected, 13, 1);
  AddBlock(expected, 15, 1);
  AddBlock(expected, 13, 2);
  AddBlock(expected, 13, 3);
  AddBlock(expected, 13, 4);
  AddCommand(expected, 2, 2, 0);
  EXPECT_TRUE(SequenceMatches(log_, expected));
}

TEST_F(SettingsUploadTest, MacroBlockSentIsTheOneBuiltForItsButton) {
  MacroKeyInfo& record = block_->Profiles[0].MacroKeyInfo[0];
  record.FunctionType = 16;
  record.RepeatCount = 2;
  record.ActionCount = 1;
  record.Actions[0] = MacroAction{0x04, 1, 100};
  uploader_->UploadAll(*block_, 1);
  // Eight settings packets, two for the first table, two for its macro and two for each of the
  // other three tables. The first table therefore starts at packet 8 and the macro at packet 10.
  ASSERT_EQ(link_.packets.size(), 8u + 2 + 2 + 3 * 2);
  const std::vector<std::uint8_t>& table = link_.packets[8];
  EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + 4),
            (std::vector<std::uint8_t>{9, 0, 1, 1}));
  std::vector<std::uint8_t> macro(128, 0);
  // Repeat count 2, then a press after 100 ms: 100 / 10 = 10 with the lowest bit set is 0x0B. The
  // rest of the block is zero.
  const std::uint8_t start[] = {0x00, 0x02, 0x0B, 0x04};
  std::memcpy(macro.data(), start, sizeof start);
  std::vector<std::uint8_t> sent = link_.packets[10];
  sent.insert(sent.end(), link_.packets[11].begin(), link_.packets[11].end());
  EXPECT_EQ(sent, macro);
}

TEST_F(SettingsUploadTest, PendingTestCoversSixteenValuesFromItsRow) {
  struct Case {
    const char* what;
    int index;  // into PendingUpload
    std::int32_t value;
    std::vector<int> pending;  // on-board profiles 1-4 whose button data is sent
  };
  // Profile p is tested on 16 values starting at 15 * (p - 1), although a row has 15. Neighbouring
  // tests share one value: index 15 is the last for profile 1 and the first for profile 2. Profile
  // 4 covers 45 to 60, so 61 to 74 have no effect. Only a value of exactly 1 counts as set.
  const Case cases[] = {
      {"first of row 0", 0, 1, {1}},
      {"last of row 0", 14, 1, {1}},
      {"first of row 1 spills into row 0's test", 15, 1, {1, 2}},
      {"last of row 2", 44, 1, {3}},
      {"first of row 4 makes the last on-board profile pending", 60, 1, {4}},
      {"second of row 4 is tested by no profile", 61, 1, {}},
      {"last of row 4", 74, 1, {}},
      {"2 is not set", 0, 2, {}},
      {"-1 is not set", 20, -1, {}},
  };
  for (const Case& c : cases) {
    std::memset(block_->PendingUpload, 0, sizeof block_->PendingUpload);
    block_->PendingUpload[c.index] = c.value;
    log_.clear();
    uploader_->UploadAll(*block_, 0);
    Sequence expected = SettingsPhase();
    for (int p : c.pending) AddBlock(expected, 13, p);
    AddCommand(expected, 2, 2, 0);
    EXPECT_TRUE(SequenceMatches(log_, expected)) << c.what;
  }
}

TEST_F(SettingsUploadTest, PendingTestStaysInsidePendingUpload) {
  // With PendingUpload all zero and PendingOther all ones, a test that read the wrong array would
  // return true. Profile numbers outside 1 to 4 are never pending.
  for (std::int32_t& flag : block_->PendingOther) flag = 1;
  for (int p = 1; p <= 4; ++p) EXPECT_FALSE(ButtonDataPending(*block_, p)) << p;
  for (int p : {0, 5}) EXPECT_FALSE(ButtonDataPending(*block_, p)) << p;
}

TEST_F(SettingsUploadTest, StopEndsTheUploadAtTheNextCheckOnly) {
  struct Case {
    const char* stopOn;       // the flag goes up while this command is sent
    const char* lastCommand;  // the last command sent, then its packets if any
    int rowsAfterLastCommand;
  };
  // A stop takes effect only at the uploader's own checks. Raised during macro 1, it still lets
  // macro 4 go out and then the whole table of profile 2, because the next check comes after that
  // table.
  const Case cases[] = {
      {"F 01 88 00", "F 03 01 08", 0},  // no check after command 1
      {"F 04 02 02", "F 04 02 02", 0},  // during step 3
      {"F 0C 02 80", "F 0C 02 80", 4},  // a block in progress completes
      {"F 0D 01 80", "F 0D 01 80", 4},  // the button table's macros are not sent
      {"F 0F 01 80", "F 0D 02 80", 4},  // a profile's macros go together
      {"F 02 02 00", "F 02 02 00", 0},  // the check after the last command
  };
  for (const Case& c : cases) {
    GiveMacros();
    log_.clear();
    // The link only raises the flag, so it has to be lowered before each case.
    stop_ = 0;
    link_.stopOn = c.stopOn;
    const int result = uploader_->UploadAll(*block_, 1);
    Sequence expected = FullUploadWithMacros();
    const auto last = std::find(expected.begin(), expected.end(), c.lastCommand);
    ASSERT_NE(last, expected.end()) << c.lastCommand;
    // Keeps the last command and the packets and waits that belong to it, and drops everything
    // after them.
    expected.erase(last + 1 + c.rowsAfterLastCommand, expected.end());
    EXPECT_TRUE(SequenceMatches(log_, expected)) << "stop on " << c.stopOn;
    // A stopped upload returns 0, even when the flag went up during the very last command and
    // everything had been sent.
    EXPECT_EQ(result, 0) << "stop on " << c.stopOn;
  }
}

TEST_F(SettingsUploadTest, StopFlagSetBeforehandStillSendsTheFirstTwoCommands) {
  // UploadAll does not lower the flag itself, and its first check comes after the second command.
  stop_ = 1;
  EXPECT_EQ(uploader_->UploadAll(*block_, 1), 0);
  EXPECT_TRUE(SequenceMatches(log_, {"F 01 88 00", "F 03 01 08"}));
}

TEST_F(SettingsUploadTest, ActiveProfileCommandCarriesCurrentProfilePlusOne) {
  struct Case {
    std::int32_t currentProfile;
    int argument;
  };
  // The argument is the low eight bits of CurrentProfile + 1: 255 gives 256, cut to 0. Index 4 is
  // sent as 5, so the value is not limited to the four on-board profiles.
  const Case cases[] = {{4, 5}, {0, 1}, {-1, 0}, {255, 0}, {INT32_MAX, 0}};
  for (const Case& c : cases) {
    block_->CurrentProfile = c.currentProfile;
    log_.clear();
    EXPECT_EQ(uploader_->SendActiveProfile(*block_), link_.featureCalls);
    EXPECT_TRUE(SequenceMatches(log_, {CommandRow(2, c.argument, 0)}))
        << "CurrentProfile " << c.currentProfile;
  }
}

TEST_F(SettingsUploadTest, CpiLevelCommandWrapsToLowEightBits) {
  block_->Profiles[0].CpiStep = 255;
  block_->Profiles[1].CpiStep = INT32_MAX;
  block_->Profiles[2].CpiStep = -1;
  uploader_->UploadAll(*block_, 0);
  // Row 0 is command 1 and rows 1 to 4 are the report intervals, so the CPI level commands start
  // at row 5. The check keeps the indexing below inside the log.
  ASSERT_GT(log_.size(), 8u);
  // 255 + 1 = 256 has a low byte of 0, as do INT32_MAX + 1 and -1 + 1 in the rows below.
  EXPECT_EQ(log_[5], CommandRow(4, 1, 0));
  EXPECT_EQ(log_[6], CommandRow(4, 2, 0));
  EXPECT_EQ(log_[7], CommandRow(4, 3, 0));
}

}  // namespace
