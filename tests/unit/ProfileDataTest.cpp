/*
 * Checks the helpers that work on a ProfileData block: resetting it, marking its flags as pending
 * and finding the current profile and button records. The block has a fixed byte layout, so some
 * checks go by byte offset instead of by field. Blocks are filled with a known byte first, which
 * shows what a helper wrote and what it left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "profiles/ProfileData.h"

namespace {

std::unique_ptr<ProfileData> FilledBlock(std::uint8_t fill) {
  auto block = std::make_unique<ProfileData>();
  std::memset(block.get(), fill, sizeof(ProfileData));
  return block;
}

// Copies the bytes out instead of casting the pointer, which avoids reading the block through an
// unrelated type.
std::int32_t Int32At(const ProfileData& block, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&block) + offset, sizeof value);
  return value;
}

TEST(ProfileData, ResetClearsProfilesAndFlagsButKeepsMouseColorAndReserved) {
  // With 0xAB everywhere, a field that was skipped reads as 0xAB bytes and one that was cleared as
  // 0.
  auto block = FilledBlock(0xAB);
  ResetProfileData(*block);
  EXPECT_EQ(block->CurrentProfile, -1);
  EXPECT_EQ(block->MouseType, 0);
  const auto* profiles = reinterpret_cast<const std::uint8_t*>(block->Profiles);
  for (std::size_t i = 0; i < sizeof block->Profiles; ++i) ASSERT_EQ(profiles[i], 0) << i;
  for (std::int32_t flag : block->PendingUpload) EXPECT_EQ(flag, 0);
  for (std::int32_t flag : block->PendingOther) EXPECT_EQ(flag, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(block->MouseColor), 0xABABABABu);
  for (std::uint8_t byte : block->Reserved) EXPECT_EQ(byte, 0xAB);
}

TEST(ProfileData, MarkAllPendingSetsEveryFlagUpToReservedAndNotBeyond) {
  auto block = FilledBlock(0x00);
  block->Reserved[0] = 0x5A;
  MarkAllPending(*block);
  EXPECT_EQ(Int32At(*block, 42292), 1);
  EXPECT_EQ(Int32At(*block, 42772), 1);
  // The flags fill 42292 to 42775 without a gap: 484 bytes, or 121 flags of 4 bytes each.
  for (std::size_t offset = 42292; offset < 42776; offset += 4)
    EXPECT_EQ(Int32At(*block, offset), 1);
  EXPECT_EQ(block->Reserved[0], 0x5A);
  EXPECT_EQ(block->MouseColor, 0);
}

TEST(ProfileData, CurrentProfileOutsideItsRangeGivesNoRecord) {
  auto block = FilledBlock(0x00);
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // literal. Together with 5, the first index past the end, the list covers both sides of the
  // range 0 to 4.
  for (std::int32_t index : {-1, 5, 7, -2147483647 - 1, 2147483647}) {
    block->CurrentProfile = index;
    EXPECT_EQ(CurrentProfileRecord(*block), nullptr) << index;
    EXPECT_EQ(CurrentButtonRecord(*block, 0), nullptr) << index;
  }
  block->CurrentProfile = 4;
  EXPECT_EQ(CurrentProfileRecord(*block), &block->Profiles[4]);
  EXPECT_EQ(CurrentButtonRecord(*block, 15), &block->Profiles[4].MacroKeyInfo[15]);
  // A profile has buttons 0 to 15, so 16 and -1 give null even though the profile itself is valid.
  EXPECT_EQ(CurrentButtonRecord(*block, 16), nullptr);
  EXPECT_EQ(CurrentButtonRecord(*block, -1), nullptr);
}

}  // namespace
