// The five profile files (config\Default0.gmp to Default4.gmp beside the
// program) and the start-up load of the settings block.
#pragma once

#include <functional>
#include <string>

#include "platform/ProfileFiles.h"
#include "profiles/ProfileData.h"

// True when the file can be opened for reading; it is closed again at once.
bool ProfileFileExists(plat::ProfileFiles& files, const std::string& path);

// Fills the record from section "Setting" of the file: an absent integer key
// gives -1, an absent text key the empty text. Texts longer than their field
// are cut to it. A button record whose value is absent or invalid keeps the
// bytes it held, as do the fields no key fills.
void ReadProfileFile(ProfileRecord& record, plat::ProfileFiles& files, const std::string& path);

// The default profile of profile number i (named "Default<i + 1>").
// ColorChangeMode, LedDPIColor, SpareWord and the reserved byte keep their
// value.
void MakeDefaultProfile(ProfileRecord& record, int i);

// appFolder (with its trailing backslash) + "config\Default<i>.gmp".
std::string ProfileFilePath(const std::string& appFolder, int i);

// CurrentProfile, MouseType and MouseColor from config.ini (-1 when absent),
// every profile from its file or the defaults, then refreshPointerFields on
// the current profile when CurrentProfile is 0 to 4. Runs after
// ResetProfileData; always reports success.
bool LoadProfiles(ProfileData& block, plat::ProfileFiles& files, const std::string& appFolder,
                  const std::function<void(ProfileRecord&)>& refreshPointerFields);
