// The monitor's folder, where its config.ini and config\ profile files lie,
// and whole files read and named in it.
#pragma once

#include <ostream>
#include <string>

#include "cli/MonitorAccess.h"

// `given` (from --folder) when not empty; otherwise the folder of the
// program behind the monitor's window. False, with a message, when neither
// can be had.
bool MonitorFolder(plat::PeerWindows* windows, plat::WindowHandle monitor,
                   const std::string& given, std::string& folder, std::ostream& err);

// name inside folder, with the separator of the system unless folder ends
// in one already.
std::string InFolder(const std::string& folder, const std::string& name);

// The profile file of profile index 0-4, config\Default<index>.gmp, and
// config.ini, in folder with the separator of the system (the profile
// store's own paths are Windows paths).
std::string ProfilePathIn(const std::string& folder, int index);
std::string ConfigPathIn(const std::string& folder);

// The whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
