// `show`: a profile for a person to read.
#pragma once

#include <ostream>

#include "profiles/ProfileData.h"

void ShowProfile(const ProfileRecord& profile, std::ostream& out);
