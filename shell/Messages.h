// The monitor's fixed interface values: message and command numbers, timer
// IDs, window titles and object names. Other programs rely on every one.
#pragma once

#include <cstdint>

#include "profiles/SharedSectionNames.h"

namespace msg {

// System messages the monitor handles or sends.
constexpr std::uint32_t kCreate = 0x0001;
constexpr std::uint32_t kDestroy = 0x0002;
constexpr std::uint32_t kClose = 0x0010;
constexpr std::uint32_t kQueryEndSession = 0x0011;
constexpr std::uint32_t kQuit = 0x0012;
constexpr std::uint32_t kEndSession = 0x0016;
constexpr std::uint32_t kNull = 0x0000;
constexpr std::uint32_t kCopyData = 0x004A;
constexpr std::uint32_t kCommand = 0x0111;
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kLButtonDown = 0x0201;
constexpr std::uint32_t kLButtonDblClk = 0x0203;
constexpr std::uint32_t kRButtonDown = 0x0204;

// From the customizer.
constexpr std::uint32_t kCustomizerApplyAll = 1224;
constexpr std::uint32_t kCustomizerReload = 1226;
constexpr std::uint32_t kCustomizerReloadAndApply = 1227;
constexpr std::uint32_t kCustomizerNotice = 1274;

// To the customizer.
constexpr std::uint32_t kProfileChanged = 1255;
constexpr std::uint32_t kApplyDone = 1256;
constexpr std::uint32_t kMouseChanged = 1257;

// To the OSD program.
constexpr std::uint32_t kOsdShow = 1324;
constexpr std::uintptr_t kOsdShowProfile = 40;
constexpr std::uintptr_t kOsdShowMessage = 50;
constexpr std::uintptr_t kOsdShowMacro = 70;
constexpr std::uint32_t kOsdSettingsChanged = 1326;

// From the driver library.
constexpr std::uint32_t kDeviceEvent = 1325;
constexpr std::uint32_t kDeviceArrival = 1326;

// The tray icon's notification.
constexpr std::uint32_t kSystray = 1036;

// Thread messages to the workers.
constexpr std::uint32_t kPlayMacro = 1648;
constexpr std::uint32_t kUploadRequest = 1649;
constexpr std::uintptr_t kUploadChanged = 1;
constexpr std::uintptr_t kUploadEverything = 2;
constexpr std::uintptr_t kUploadActiveProfile = 3;

// Commands of the tray menu (and of a second monitor process).
constexpr std::uint32_t kCommandCustomizer = 6001;
constexpr std::uint32_t kCommandExit = 6002;

}  // namespace msg

namespace timer {
constexpr std::uintptr_t kGameCheck = 500;
constexpr std::uint32_t kGameCheckMs = 2000;
constexpr std::uintptr_t kFirstUpload = 502;
constexpr std::uint32_t kFirstUploadMs = 200;
// The repeat timers of the media keys (MediaControl::kVolumeTimer, 101) and
// of key combinations (ButtonFunctions::kComboTimer, 102) are declared with
// the functions that start them.
}  // namespace timer

// ShowWindow's command for a window brought back from the task bar.
namespace show {
constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
}  // namespace show

namespace names {
constexpr const char* kInstanceMutex = "Quillmarch_7214_Gaming_Mouse_Normal_Monitor";
constexpr const char* kSharedSection = shared_section::kSectionName;
constexpr const char* kSharedMutex = shared_section::kMutexName;
constexpr const char* kMonitorTitle = "QMX Driver Monitor";
constexpr const char* kCustomizerTitle = "QMX Driver Option";
constexpr const char* kOsdTitle = "Quillmarch_Gaming_Mouse_Normal_OSD";
// The shell's broadcast when its task bar (and tray) is created anew.
constexpr const char* kTaskbarCreated = "TaskbarCreated";
}  // namespace names
