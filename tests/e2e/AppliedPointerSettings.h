// The pointer settings that the system applies, as a fresh process sees
// them (input_target --report-pointer): a process of its own, because a
// process keeps the system parameters it has read once.
#pragma once

#include <string>

namespace e2e {
namespace input {

struct AppliedPointerSettings {
  bool read = false;
  int wheelLines = 0;   // SPI_GETWHEELSCROLLLINES, -1 one page
  int trails = 0;       // SPI_GETMOUSETRAILS
  int speed = 0;        // SPI_GETMOUSESPEED
  int doubleClick = 0;  // GetDoubleClickTime
  int threshold1 = 0;   // SPI_GETMOUSE
  int threshold2 = 0;
  int acceleration = 0;
  int swapped = 0;   // GetSystemMetrics(SM_SWAPBUTTON)
  std::string text;  // the reported line
};

// Runs the report with its log at logPath.
AppliedPointerSettings ReadAppliedPointerSettings(const std::string& logPath);

// Where Wine reports the settings otherwise than Windows:
// - one page per wheel notch is set as 0xFFFFFFFF wheel lines; Wine keeps
//   "4294967295" and reads it back as 0x7FFFFFFF;
// - SPI_SETMOUSESPEED takes the speed from pvParam, but Wine takes it from
//   uiParam (0 from the monitor), so the applied speed cannot be seen there.
int OnePageWheelLines();

}  // namespace input
}  // namespace e2e
