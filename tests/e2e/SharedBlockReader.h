// Reads values of the settings block that the monitor keeps in its named
// shared section, under the section's mutex, as the customizer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace e2e {

constexpr std::size_t kCurrentProfileOffset = 0;
// CpiStep of profile p: in the profile record that begins at 4 + 8,456 x p.
constexpr std::size_t CpiStepOffset(int profile) { return 4 + 8456 * profile + 884; }

// The int32 at this offset of the block; nothing when the section or its
// mutex cannot be opened or the mutex cannot be taken.
std::optional<std::int32_t> ReadSharedInt32(std::size_t offset);

}  // namespace e2e
