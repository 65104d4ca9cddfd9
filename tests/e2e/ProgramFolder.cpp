/*
 * Copies the built program into a temporary folder and exchanges settings and logs with it through
 * files there. Create() or Adopt() has to come first: each sets path_, from which File() builds
 * the config, profile, marker and log paths. owned_ records which of the two ran, and so whether
 * Remove() deletes anything.
 */
#include "ProgramFolder.h"

#include <windows.h>

#include "Files.h"

namespace e2e {

std::string ProgramFolder::TemplateFolder() { return JoinPath(ProgramDirectory(), "program"); }

bool ProgramFolder::Create(std::string* error) {
  const std::string source = TemplateFolder();
  for (const char* required : {"monitor.exe", "hiddriver.dll", "vmousectl.exe", "lan.dll"}) {
    if (!FileExists(JoinPath(source, required))) {
      *error =
          std::string(required) + " is missing in " + source + " (build the windows preset first)";
      return false;
    }
  }
  const std::string root = MakeTempFolder("qmx_e2e_");
  if (root.empty()) {
    *error = "cannot create a temporary folder";
    return false;
  }
  path_ = JoinPath(root, "Program");
  // Set before copying, so that Remove() also clears away a half-made copy.
  owned_ = true;
  // CreateDirectoryA fails on an existing directory, so the copied template must not bring its own
  // config.
  if (!CopyTree(source, path_) || !CreateDirectoryA(File("config").c_str(), nullptr)) {
    *error = "cannot copy " + source + " to " + path_;
    return false;
  }
  WriteConfig("[Setting]\r\nCurrentProfile=0\r\n");
  return true;
}

void ProgramFolder::Adopt(const std::string& path) {
  path_ = path;
  owned_ = false;
}

bool ProgramFolder::Remove() {
  if (!owned_) return true;
  // Cuts the last component, so ...\qmx_e2e_1\Program removes ...\qmx_e2e_1 as well.
  const std::string root = path_.substr(0, path_.find_last_of('\\'));
  return RemoveTree(root);
}

std::string ProgramFolder::File(const std::string& relative) const {
  return JoinPath(path_, relative);
}

void ProgramFolder::SetMousePresent(bool present) {
  if (present) {
    // The file's existence is the signal; it has no content.
    WriteFileText(File("vmouse_present"), "");
  } else {
    DeleteFileA(File("vmouse_present").c_str());
  }
}

void ProgramFolder::WriteConfig(const std::string& text) {
  WriteFileText(File("config.ini"), text);
}

void ProgramFolder::WriteProfile(int index, const std::string& text) {
  WriteFileText(File("config\\Default" + std::to_string(index) + ".gmp"), text);
}

int ProgramFolder::ConfigInt(const char* section, const char* key, int fallback) const {
  // Needs a full path: the profile functions look for a bare file name in the Windows directory.
  return static_cast<int>(
      GetPrivateProfileIntA(section, key, fallback, File("config.ini").c_str()));
}

std::string ProgramFolder::ConfigString(const char* section, const char* key) const {
  char value[2048] = {};
  // A missing key gives an empty string; longer values are cut to 2047 characters.
  GetPrivateProfileStringA(section, key, "", value, sizeof value, File("config.ini").c_str());
  return value;
}

VirtualMouseLog ProgramFolder::MouseLog() const {
  return VirtualMouseLog::Read(File("vmouse.log"));
}

StandInLog ProgramFolder::LogOf(const Companion& companion) const {
  return StandInLog::Read(File(companion.log));
}

}  // namespace e2e
