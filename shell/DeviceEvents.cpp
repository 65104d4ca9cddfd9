// Device events: the driver library's two messages become one event code,
// routed by its class. Also the customizer's notices about the shared block.
#include <cstdio>
#include <cstring>

#include "device/DriverLibrary.h"
#include "input/TiltScroll.h"
#include "pointer/PointerSettings.h"
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

namespace {

constexpr std::uint32_t kArrivalCode = 0x7F000001u;
constexpr std::uint32_t kRemovalCode = 0x7F000002u;
constexpr std::uint32_t kNeitherCode = 0x7F000000u;
constexpr std::uint32_t kClassDevice = 0x7F00;
constexpr std::uint32_t kClassTilt = 0x1000;
constexpr std::uint32_t kGroupProfile = 0x7000;
constexpr std::uint32_t kClassButtonPress = 0x4000;
constexpr std::uint32_t kClassButton = 0x5000;
constexpr std::uint32_t kGroupProgram = 0x6000;
constexpr std::uint32_t kClassCustomizer = 0xA000;
constexpr std::uint32_t kGroupCpi = 0x0700;
constexpr std::uint32_t kGroupReportRate = 0x0500;
constexpr std::uint32_t kClassSensitivity = 0xC000;
constexpr std::uint32_t kClassMedia = 0xF000;

bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

// The report interval in milliseconds as the mouse reports it, to the
// profile's rate code. The other accepted intervals (3, 5, 6, 7) have no code:
// the field keeps its value and the event still counts as a change.
void StoreReportInterval(ProfileRecord& profile, std::uint32_t intervalMs) {
  switch (intervalMs) {
    case 8:
      profile.PollingRate = 0;
      break;
    case 4:
      profile.PollingRate = 1;
      break;
    case 2:
      profile.PollingRate = 2;
      break;
    case 1:
      profile.PollingRate = 3;
      break;
    default:
      break;
  }
}

}  // namespace

CMonitorWnd::LResult CMonitorWnd::OnDeviceEvent(WParam eventClass, LParam argument) {
  const std::uint32_t code = (static_cast<std::uint32_t>(eventClass & 0xFFFFu) << 16) |
                             (static_cast<std::uint32_t>(argument) & 0xFFFFu);
  DispatchDeviceEvent(code);
  return 1;
}

CMonitorWnd::LResult CMonitorWnd::OnDeviceArrival(WParam kind, LParam) {
  DispatchDeviceEvent(kind == 1 ? kArrivalCode : kind == 0 ? kRemovalCode : kNeitherCode);
  return 1;
}

void CMonitorWnd::DispatchDeviceEvent(std::uint32_t code) {
  const std::uint32_t eventClass = code >> 16;
  const std::uint32_t argument = code & 0xFFFFu;
  const std::uint32_t low = argument & 0xFFu;
  const std::uint32_t high = (argument >> 8) & 0xFFu;
  const std::uint32_t group = eventClass & 0xFF00u;
  const ProfileRecord* current = CurrentProfileRecord(*workingBlock_);

  if (eventClass == kClassDevice) {
    if (argument == 1 && process_.DeviceState != kDeviceConnected)
      Arrival();
    else if (argument == 2 && process_.DeviceState != kDeviceRemoved)
      Removal();
  } else if (eventClass == kClassTilt) {
    if (current == nullptr) return;
    if (argument == 1) TiltScroll(-1, current->TiltSpeed, platform_.windowAccess, platform_.input);
    if (argument == 255)
      TiltScroll(+1, current->TiltSpeed, platform_.windowAccess, platform_.input);
  } else if (group == kGroupProfile) {
    if (InRange(argument, 1, 5)) SwitchProfile(static_cast<int>(argument) - 1);
  } else if (eventClass == kClassButtonPress) {
    if (!InRange(low, 1, 15)) return;
    buttonFunctions_.DispatchButtonFunction(*workingBlock_, static_cast<std::uint16_t>(argument),
                                            [this] { return PostPlayRequest(); });
    if (high == 0) ApplyMouseChange(kClassButtonPress, low);
  } else if (eventClass == kClassButton) {
    if (!InRange(low, 1, 15)) return;
    buttonFunctions_.DispatchButtonFunction(*workingBlock_, static_cast<std::uint16_t>(argument),
                                            [this] { return PostPlayRequest(); });
  } else if (group == kGroupProgram) {
    const std::uint32_t button = eventClass & 0xFFu;
    if (InRange(button, 1, 15) && high == 0) RunButtonProgram(static_cast<int>(button));
  } else if (eventClass == kClassCustomizer) {
    platform_.windows.Post(Handle(), msg::kCommand, msg::kCommandCustomizer, 0);
  } else if (group == kGroupCpi) {
    if (InRange(argument, 1, 8)) ApplyMouseChange(eventClass, argument);
  } else if (group == kGroupReportRate) {
    if (InRange(argument, 1, 8)) ApplyMouseChange(eventClass, argument);
  } else if (eventClass == kClassSensitivity) {
    ApplyMouseChange(kClassSensitivity, argument);
  } else if (eventClass == kClassMedia) {
    if (InRange(low, 32, 39) && media_) {
      media_->DispatchMediaFunction(static_cast<int>(low), static_cast<int>(high),
                                    current != nullptr ? current->MediaOption : -1);
    }
  }
}

void CMonitorWnd::Arrival() {
  platform_.clock.Sleep(1000);
  process_.DeviceState = kDeviceConnected;
  driver_.Open_FeatureDevice();
  driver_.Open_ReportDevice();
  {
    std::lock_guard<std::mutex> lock(workingBlockMutex_);
    MarkAllPending(*workingBlock_);
  }
  PostToSettingsThread(msg::kUploadEverything);
  AddTrayIcon();
  SaveDeviceState(platform_.ini, configPath_, 1);
  platform_.windows.SetTimer(Handle(), timer::kGameCheck, timer::kGameCheckMs);
}

void CMonitorWnd::Removal() {
  process_.DeviceState = kDeviceRemoved;
  driver_.Close_FeatureDevice();
  driver_.Close_ReportDevice();
  RequestUploadStop();
  RemoveTrayIcon();
  platform_.windows.KillTimer(Handle(), timer::kGameCheck);
  SaveDeviceState(platform_.ini, configPath_, 0);
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) platform_.windows.Post(customizer, msg::kClose, 0, 0);
}

void CMonitorWnd::SwitchProfile(int index) {
  if (index < 0 || index >= kProfileCount) return;
  {
    std::lock_guard<std::mutex> lock(workingBlockMutex_);
    workingBlock_->CurrentProfile = index;
  }
  sharedBlock_.WriteSharedBlock(*workingBlock_);
  PostToSettingsThread(msg::kUploadActiveProfile);
  StorePointerSettings(workingBlock_->Profiles[index], platform_.registry);
  ApplyPointerSettings();
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) platform_.windows.Post(customizer, msg::kProfileChanged, 0, 0);
  const plat::WindowHandle osd = FindOsd();
  if (osdSettings_.ShowProfileOsd == 1 && osd != 0) {
    platform_.windows.Post(osd, msg::kOsdShow, msg::kOsdShowProfile,
                           static_cast<LParam>(static_cast<std::uint32_t>(index) << 16));
  }
}

void CMonitorWnd::ApplyMouseChange(std::uint32_t eventClass, std::uint32_t value) {
  ProfileRecord* profile = CurrentProfileRecord(*workingBlock_);
  if (profile == nullptr) return;
  const std::uint32_t group = eventClass & 0xFF00u;
  const bool isSetting =
      group == kGroupCpi || group == kGroupReportRate || eventClass == kClassSensitivity;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(workingBlockMutex_);
    if (eventClass == kClassButtonPress && InRange(value, 1, 15)) changed = true;
    if (group == kGroupCpi && InRange(value, 1, 8)) {
      profile->CpiStep = static_cast<std::int32_t>(value) - 1;
      changed = true;
    }
    if (eventClass == kClassSensitivity) {
      const std::uint32_t x = value & 0xFFu;
      const std::uint32_t y = (value >> 8) & 0xFFu;
      if (InRange(x, 1, 20)) {
        profile->Sensitivity_X = static_cast<std::int32_t>(x);
        changed = true;
      }
      if (InRange(y, 1, 20)) {
        profile->Sensitivity_Y = static_cast<std::int32_t>(y);
        changed = true;
      }
    }
    if (group == kGroupReportRate && InRange(value, 1, 8)) {
      StoreReportInterval(*profile, value);
      changed = true;
    }
  }

  const plat::WindowHandle customizer = FindCustomizer();
  const plat::WindowHandle osd = FindOsd();
  if (!changed) return;

  if (isSetting) sharedBlock_.WriteSharedBlock(*workingBlock_);
  char trace[64];
  std::snprintf(trace, sizeof trace, "Show OSD %d\n", static_cast<int>(osd));
  platform_.trace.Write(trace);
  if (isSetting) {
    if (customizer != 0) platform_.windows.Post(customizer, msg::kMouseChanged, 0, 0);
    if (group == kGroupCpi && osdSettings_.ShowCpiOsd == 1) {
      WriteCpiNotice();
      if (osd != 0) platform_.windows.Post(osd, msg::kOsdShow, msg::kOsdShowMessage, 0);
    }
  }
  if (eventClass == kClassButtonPress && osdSettings_.ShowMacroOsd == 1) {
    const bool saved =
        SaveMacroOsdInfo(platform_.ini, configPath_, *workingBlock_, static_cast<int>(value) - 1);
    if (saved && osd != 0) platform_.windows.Post(osd, msg::kOsdShow, msg::kOsdShowMacro, 0);
  }
}

void CMonitorWnd::RunButtonProgram(int button) {
  const MacroKeyInfo* record = CurrentButtonRecord(*workingBlock_, button - 1);
  if (record == nullptr || record->FunctionType != kFunctionOpenProgram) return;
  // The stored path need not carry its terminator.
  char path[sizeof record->ProgramPath + 1] = {};
  std::memcpy(path, record->ProgramPath, sizeof record->ProgramPath);
  platform_.shell.Open(path);
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerApply(WParam, LParam) {
  OnCustomizerReload(0, 0);
  ApplyPointerSettings();
  OsdSettings reloaded = osdSettings_;
  LoadOsdSettings(platform_.ini, process_.AppFolder, reloaded);
  {
    std::lock_guard<std::mutex> lock(workingBlockMutex_);
    osdSettings_ = reloaded;
  }
  const plat::WindowHandle osd = FindOsd();
  if (osd != 0) {
    const std::uint32_t value =
        ((static_cast<std::uint32_t>(osdSettings_.OsdValueHigh) & 0xFFFFu) << 16) |
        (static_cast<std::uint32_t>(osdSettings_.OsdValueLow) & 0xFFFFu);
    platform_.windows.Post(osd, msg::kOsdSettingsChanged, 0,
                           static_cast<LParam>(static_cast<std::int32_t>(value)));
  }
  const bool queued =
      process_.DeviceState == kDeviceConnected && PostToSettingsThread(msg::kUploadChanged);
  if (!queued) OnApplyAllSetting(0);
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerReload(WParam, LParam) {
  // Copied out of the section first, so that SettingsThread's snapshot never
  // waits for the customizer's lock.
  auto incoming = std::make_unique<ProfileData>(*workingBlock_);
  if (!sharedBlock_.ReadSharedBlock(*incoming)) return 0;
  std::lock_guard<std::mutex> lock(workingBlockMutex_);
  std::memcpy(workingBlock_.get(), incoming.get(), sizeof(ProfileData));
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerReloadAndApply(WParam, LParam) {
  OnCustomizerReload(0, 0);
  ApplyPointerSettings();
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerNotice(WParam, LParam) { return 0; }
