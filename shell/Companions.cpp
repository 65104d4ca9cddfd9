// The customizer, the OSD program and the applets: started from the program
// folder, found by title, told by posted messages and texts in config.ini.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "profiles/Config.h"
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

namespace {

constexpr std::uint32_t kCopyDataSize = 151;

constexpr const char* kCompanionTitles[] = {
    names::kOsdTitle,
    "Quillmarch Gaming Mouse Pop3",
    "Quillmarch Gaming Mouse CPU RAM OSD",
    "Quillmarch Gaming Mouse OSD SKYPE",
    "Quillmarch Gaming Mouse OSD MSN",
};

}  // namespace

// The folder already ends with a backslash, so the path holds a doubled one
// before the file name, which the system accepts.
std::string CMonitorWnd::CompanionPath(const char* relative) const {
  return process_.AppFolder + "\\" + relative;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizer(WParam, LParam) {
  platform_.trace.Write("CMonitorWnd OnCustomizer\n");
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) {
    platform_.trace.Write("CMonitorWnd OnCustomizer hWnd!=NULL\n");
    if (platform_.windows.IsIconic(customizer)) {
      platform_.windows.ShowWindow(customizer, show::kShowNormal);
    }
    platform_.windows.SetForeground(customizer);
    platform_.windows.SetActive(customizer);
    return 0;
  }
  platform_.trace.Write("CMonitorWnd OnCustomizer hWnd==NULL\n");
  platform_.shell.Open(CompanionPath("Brellcast.exe").c_str());
  return 0;
}

void CMonitorWnd::OnApplyAllSetting(int origin) {
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) {
    platform_.windows.Post(customizer, msg::kApplyDone, 0, 0);
  } else {
    platform_.trace.Write("OnApplyAllSetting Don't find Pell Option Dialog\n");
  }
  platform_.trace.Write(origin == 0 ? "OnApplyAllSetting  Send Enable OK/Apply Button\n"
                                    : "Thread Send Enable OK/Apply Button\n");
}

void CMonitorWnd::StartCompanions() {
  platform_.shell.Open(CompanionPath("HalvarOSD.exe").c_str());
  platform_.shell.Open(CompanionPath("Applets\\Nimbrel.exe").c_str());
  platform_.shell.Open(CompanionPath("Applets\\Quorvane.EXE").c_str());
}

void CMonitorWnd::CloseCompanionWindows() {
  for (const char* title : kCompanionTitles) {
    const plat::WindowHandle window = platform_.windows.FindByTitle(title);
    if (window != 0) platform_.windows.Post(window, msg::kClose, 0, 0);
  }
}

void CMonitorWnd::WriteCpiNotice() {
  const ProfileRecord* profile = CurrentProfileRecord(*workingBlock_);
  if (profile == nullptr) return;
  const std::int32_t step = profile->CpiStep;
  if (step < 0 || step >= 8) return;  // no level to show
  const long long shown = static_cast<long long>(profile->CpiLevel_X[step]) * 90;
  char text[32];
  std::snprintf(text, sizeof text, "CPI: %lld", shown);
  SaveOsdMessage(platform_.ini, configPath_, text);
}

void CMonitorWnd::ShowProfileNotice() {
  std::int32_t current;
  std::int32_t showProfileOsd;
  {
    std::lock_guard<std::mutex> lock(workingBlockMutex_);
    current = workingBlock_->CurrentProfile;
    showProfileOsd = osdSettings_.ShowProfileOsd;
  }
  if (showProfileOsd != 1) return;
  const plat::WindowHandle osd = FindOsd();
  if (osd == 0) return;
  platform_.windows.Post(
      osd, msg::kOsdShow, msg::kOsdShowProfile,
      static_cast<LParam>(static_cast<std::int32_t>(static_cast<std::uint32_t>(current) << 16)));
}

CMonitorWnd::LResult CMonitorWnd::OnCopyData(WParam, LParam data) {
  const auto* copy = reinterpret_cast<const plat::CopyDataView*>(data);
  if (copy == nullptr || copy->cbData != kCopyDataSize || copy->lpData == nullptr) return 1;
  char bytes[kCopyDataSize];
  std::memcpy(bytes, copy->lpData, kCopyDataSize);
  const char* text = bytes + 1;
  const std::size_t length = strnlen(text, kCopyDataSize - 1);
  SaveOsdMessage(platform_.ini, configPath_, std::string(text, length));
  const plat::WindowHandle osd = FindOsd();
  if (osd != 0 && process_.DeviceState == kDeviceConnected) {
    platform_.windows.Post(osd, msg::kOsdShow, msg::kOsdShowMessage, 0);
  }
  return 1;
}
