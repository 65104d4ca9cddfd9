// The 128-byte settings block (command 12) of one on-board profile.
#pragma once

#include <cstdint>

#include "profiles/ProfileData.h"

// Every byte is either fixed or taken from the record.
void BuildSettingsBlock(const ProfileRecord& record, std::uint8_t (&block)[128]);
