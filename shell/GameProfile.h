// Which profile names the program in the foreground as its game.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ProcessList.h"
#include "profiles/ProfileData.h"

// The file-name part of a GameFile field: white space trimmed at both ends of
// the whole text, drive and folder dropped. Empty when it names no file.
std::string GameFileName(const char* field, std::size_t size);

// The lowest profile index whose game is `exeName` (compared without regard
// to case, as the system compares names), or -1.
int FindGameProfile(const ProfileData& block, const char* exeName, plat::ProcessList& system);
