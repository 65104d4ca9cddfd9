/*
 * Runs a helper program that writes the system's pointer settings to a log, then parses that log
 * into a struct. The caller checks read first: it stays false when the helper does not start, does
 * not end in time or leaves out a field.
 */
#include "AppliedPointerSettings.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "Files.h"
#include "Processes.h"
#include "UnderWine.h"
#include "Wait.h"

namespace e2e {
namespace input {
namespace {

// The leading space and the equals sign keep a name from matching the tail of a longer one. They
// are also the 2 in the offset: for " speed=10" the number starts at + 5 + 2.
bool Field(const std::string& line, const std::string& name, int* value) {
  const std::string::size_type at = line.find(" " + name + "=");
  if (at == std::string::npos) return false;
  *value = std::atoi(line.c_str() + at + name.size() + 2);
  return true;
}

}  // namespace

AppliedPointerSettings ReadAppliedPointerSettings(const std::string& logPath) {
  AppliedPointerSettings settings;
  // A log left by an earlier run must not pass for this report.
  DeleteFileA(logPath.c_str());
  ChildProcess report(JoinPath(ProgramDirectory(), "input_target.exe"),
                      "\"" + logPath + "\" --report-pointer", ProgramDirectory());
  if (!report.Started() || !report.WaitForExit(kBoundMs)) return settings;
  std::istringstream lines(ReadFileText(logPath));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("pointer ", 0) != 0) continue;
    settings.text = line;
    // The chain stops at the first missing field, so the later ones keep their defaults.
    settings.read = Field(line, "wheel", &settings.wheelLines) &&
                    Field(line, "trails", &settings.trails) &&
                    Field(line, "speed", &settings.speed) &&
                    Field(line, "doubleclick", &settings.doubleClick) &&
                    Field(line, "threshold1", &settings.threshold1) &&
                    Field(line, "threshold2", &settings.threshold2) &&
                    Field(line, "acceleration", &settings.acceleration) &&
                    Field(line, "swapped", &settings.swapped);
  }
  return settings;
}

int OnePageWheelLines() { return RunningUnderWine() ? 0x7FFFFFFF : -1; }

}  // namespace input
}  // namespace e2e
