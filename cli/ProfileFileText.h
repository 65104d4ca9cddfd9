// A profile file written from a record: section "Setting" with every key in
// the order the monitor reads them, lines ending in CRLF. Read back, it gives
// the same record, except for the fields no key fills, which read as 0.
#pragma once

#include <string>

#include "profiles/ProfileData.h"

std::string ProfileFileText(const ProfileRecord& record);
