/*
 * Queries the pointer settings one by one and hands them to the log as a single line.
 */
#include "PointerReport.h"

#include <windows.h>

#include <string>

void ReportPointerSettings(EventLog& log) {
  // Like the values below, this stays zero, and is logged so, if its query fails.
  int wheel = 0;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheel, 0);
  int trails = 0;
  SystemParametersInfoA(SPI_GETMOUSETRAILS, 0, &trails, 0);
  int speed = 0;
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
  // SPI_GETMOUSE fills three ints: both thresholds, then the acceleration.
  int mouse[3] = {};
  SystemParametersInfoA(SPI_GETMOUSE, 0, mouse, 0);
  log.Line("pointer wheel=" + std::to_string(wheel) + " trails=" + std::to_string(trails) +
           " speed=" + std::to_string(speed) + " doubleclick=" +
           std::to_string(GetDoubleClickTime()) + " threshold1=" + std::to_string(mouse[0]) +
           " threshold2=" + std::to_string(mouse[1]) + " acceleration=" + std::to_string(mouse[2]) +
           " swapped=" + std::to_string(GetSystemMetrics(SM_SWAPBUTTON) != 0 ? 1 : 0));
}
