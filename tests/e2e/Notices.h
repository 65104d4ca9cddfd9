// Messages that the monitor exchanges with the customizer, the OSD program
// and its tray icon, and the commands of its tray menu.
#pragma once

#include <windows.h>

namespace e2e {

// From the customizer to the monitor: the shared section holds new settings,
// to apply and upload, to take over only, or to take over and apply.
constexpr UINT kApplyAllSettings = 1224;
constexpr UINT kReloadSettings = 1226;
constexpr UINT kReloadAndApplySettings = 1227;

// From the monitor to the customizer.
constexpr UINT kProfileChanged = 1255;
constexpr UINT kApplyDone = 1256;
constexpr UINT kMouseChanged = 1257;

// From the monitor to the OSD program: show a notice, of the kind in wParam;
// and the OSD settings changed.
constexpr UINT kOsdNotice = 1324;
constexpr WPARAM kProfileNotice = 40;
constexpr WPARAM kTextNotice = 50;
constexpr WPARAM kMacroNotice = 70;
constexpr UINT kOsdSettingsChanged = 1326;

// The tray icon's notification to the monitor window, and its menu commands.
constexpr UINT kTrayNotification = 1036;
constexpr UINT kTrayIconId = 102;
constexpr WORD kOpenCustomizerCommand = 6001;
constexpr WORD kExitCommand = 6002;

}  // namespace e2e
