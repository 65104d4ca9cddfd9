// The monitor's fixed interface values as the tests see them: window titles,
// object names, message numbers, and the companion programs.
#pragma once

#include <windows.h>

namespace e2e {

constexpr char kMonitorTitle[] = "QMX Driver Monitor";
constexpr char kInstanceMutex[] = "Quillmarch_7214_Gaming_Mouse_Normal_Monitor";
constexpr char kSharedSection[] = "Quillmarch_7214_Gaming_Mouse_Normal_Share_Data";
constexpr char kSharedMutex[] = "Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object";

constexpr UINT kDeviceEventMessage = 1325;
constexpr UINT kDeviceArrivalMessage = 1326;

// A companion program: where it lies in the program folder, the title of its
// window, and the log its stand-in keeps beside itself.
struct Companion {
  const char* program;
  const char* title;
  const char* log;
};

constexpr Companion kCustomizer{"Brellcast.exe", "QMX Driver Option", "Brellcast.log"};
constexpr Companion kOsdProgram{"HalvarOSD.exe", "Quillmarch_Gaming_Mouse_Normal_OSD",
                                "HalvarOSD.log"};
constexpr Companion kCpuApplet{"Applets\\Nimbrel.exe", "Quillmarch Gaming Mouse CPU RAM OSD",
                               "Applets\\Nimbrel.log"};
constexpr Companion kMailApplet{"Applets\\Quorvane.EXE", "Quillmarch Gaming Mouse Pop3",
                                "Applets\\Quorvane.log"};

// Started by the monitor at the end of its start-up, whether or not the mouse
// is present.
constexpr Companion kStartedCompanions[] = {kOsdProgram, kCpuApplet, kMailApplet};

}  // namespace e2e
