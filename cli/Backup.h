// `backup` and `restore`: the five profile files and config.ini of the
// monitor's folder, copied into a folder with a manifest (names, sizes,
// SHA-256, the version of qmxprofile that wrote it), and put back: live, as
// `apply` gives profiles to the running monitor, or only as files.
// Every file is written atomically, so an error leaves no half-written one.
#pragma once

#include <ostream>
#include <string>

#include "cli/MonitorAccess.h"

constexpr const char* kManifestName = "manifest.json";

struct BackupOptions {
  std::string dir;
  std::string folder;    // --folder; empty: the running monitor's
  bool force = false;    // backup: replace files in dir; restore: profiles with problems
  bool offline = false;  // restore: only the files, and only while no monitor runs
};

// `windows` may be null (no Windows): then --folder must be given, and
// restore works only offline. Exit codes: 0; 1 refused (a file exists, the
// manifest does not match, problems, a customizer or, offline, a monitor
// running); 2 unreadable or no folder; 3, 4 as for apply.
int Backup(plat::PeerWindows* windows, const BackupOptions& options, std::ostream& out,
           std::ostream& err);
int Restore(MonitorAccess* access, plat::PeerWindows* windows, const BackupOptions& options,
            std::ostream& out, std::ostream& err);
