// A fresh program folder for one test, copied from the template that the
// build assembles beside this program (<build>/program): monitor.exe,
// hiddriver.dll (the virtual mouse), vmousectl.exe, lan.dll, the companion
// stand-ins, plus a config.ini naming profile 0 and an empty config\.
#pragma once

#include <string>

#include "Names.h"
#include "StandInLog.h"
#include "VirtualMouseLog.h"

namespace e2e {

class ProgramFolder {
 public:
  static std::string TemplateFolder();

  // Lays out the folder under the temporary folder; on failure returns false
  // and says why.
  bool Create(std::string* error);
  // Works in a folder laid out by someone else, which Remove() leaves alone.
  void Adopt(const std::string& path);
  bool Remove();

  const std::string& Path() const { return path_; }
  std::string File(const std::string& relative) const;

  // Whether the virtual mouse is plugged in when the monitor loads it.
  void SetMousePresent(bool present);
  void WriteConfig(const std::string& text);
  // config\Default<index>.gmp
  void WriteProfile(int index, const std::string& text);

  int ConfigInt(const char* section, const char* key, int fallback) const;
  std::string ConfigString(const char* section, const char* key) const;
  VirtualMouseLog MouseLog() const;
  StandInLog LogOf(const Companion& companion) const;

 private:
  std::string path_;
  bool owned_ = false;
};

}  // namespace e2e
