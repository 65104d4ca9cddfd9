/*
 * Starts, finds, closes and notifies the programs that run beside the monitor. Windows are looked
 * up by title again for every notice, so a program that was closed or restarted in between needs
 * no bookkeeping here. Short facts travel inside the posted message; longer texts are first saved
 * to config.ini and then announced by a message. SetFolder must run first, because the start paths
 * and the config.ini path derive from it.
 */
#include "shell/Companions.h"

#include <cstdio>
#include <cstring>

#include "profiles/Config.h"
#include "shell/Messages.h"

namespace {

// The exact size ShowCopiedText accepts: one leading byte, which it skips, and 150 bytes of text.
constexpr std::uint32_t kCopyDataSize = 151;

constexpr const char* kCompanionTitles[] = {
    names::kOsdTitle,
    "Quillmarch Gaming Mouse Pop3",
    "Quillmarch Gaming Mouse CPU RAM OSD",
    "Quillmarch Gaming Mouse OSD SKYPE",
    "Quillmarch Gaming Mouse OSD MSN",
};

// Puts the profile index in the high 16 bits and leaves the low half zero: 2 becomes 0x00020000.
// The shift is done unsigned so that a negative index is no problem; -1 gives 0xFFFF0000, which is
// then sign-extended where LParam is wider.
plat::LParam ProfileNoticeArgument(std::int32_t index) {
  return static_cast<plat::LParam>(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(index) << 16));
}

}  // namespace

Companions::Companions(plat::WindowSystem& windows, plat::Shell& shell, plat::ProfileFiles& ini,
                       plat::Trace& trace, WorkingSet& working)
    : windows_(windows), shell_(shell), ini_(ini), trace_(trace), working_(working) {}

void Companions::SetFolder(const std::string& appFolder) {
  appFolder_ = appFolder;
  configPath_ = ConfigFilePath(appFolder);
}

// The folder already ends with a backslash, so the path holds a doubled one
// before the file name, which the system accepts.
std::string Companions::CompanionPath(const char* relative) const {
  return appFolder_ + "\\" + relative;
}

plat::WindowHandle Companions::FindCustomizer() {
  return windows_.FindByTitle(names::kCustomizerTitle);
}

plat::WindowHandle Companions::FindOsd() { return windows_.FindByTitle(names::kOsdTitle); }

void Companions::OpenCustomizer() {
  trace_.Write("CMonitorWnd OnCustomizer\n");
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) {
    trace_.Write("CMonitorWnd OnCustomizer hWnd!=NULL\n");
    // Only a minimized window is restored, so a window in any other state keeps its size.
    if (windows_.IsIconic(customizer)) windows_.ShowWindow(customizer, show::kShowNormal);
    windows_.SetForeground(customizer);
    windows_.SetActive(customizer);
    return;
  }
  trace_.Write("CMonitorWnd OnCustomizer hWnd==NULL\n");
  shell_.Open(CompanionPath("Brellcast.exe").c_str());
}

void Companions::StartPrograms() {
  shell_.Open(CompanionPath("HalvarOSD.exe").c_str());
  shell_.Open(CompanionPath("Applets\\Nimbrel.exe").c_str());
  shell_.Open(CompanionPath("Applets\\Quorvane.EXE").c_str());
}

void Companions::CloseCustomizer() {
  const plat::WindowHandle customizer = FindCustomizer();
  // Posted, not sent, so the monitor does not wait for the customizer to finish closing.
  if (customizer != 0) windows_.Post(customizer, msg::kClose, 0, 0);
}

void Companions::CloseWindows() {
  for (const char* title : kCompanionTitles) {
    const plat::WindowHandle window = windows_.FindByTitle(title);
    if (window != 0) windows_.Post(window, msg::kClose, 0, 0);
  }
}

void Companions::TellApplyDone(int origin) {
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) {
    windows_.Post(customizer, msg::kApplyDone, 0, 0);
  } else {
    trace_.Write("OnApplyAllSetting Don't find Pell Option Dialog\n");
  }
  trace_.Write(origin == 0 ? "OnApplyAllSetting  Send Enable OK/Apply Button\n"
                           : "Thread Send Enable OK/Apply Button\n");
}

void Companions::ShowProfileNotice() {
  // This also runs on SettingsThread, so the flag and the index are taken in one call and used
  // from the local copy.
  const WorkingSet::ProfileNotice notice = working_.ProfileNoticeState();
  if (!notice.shown) return;
  const plat::WindowHandle osd = FindOsd();
  if (osd == 0) return;
  windows_.Post(osd, msg::kOsdShow, msg::kOsdShowProfile, ProfileNoticeArgument(notice.current));
}

void Companions::TellProfileChanged(int index) {
  const plat::WindowHandle customizer = FindCustomizer();
  if (customizer != 0) windows_.Post(customizer, msg::kProfileChanged, 0, 0);
  const plat::WindowHandle osd = FindOsd();
  if (working_.Osd().ShowProfileOsd == 1 && osd != 0) {
    windows_.Post(osd, msg::kOsdShow, msg::kOsdShowProfile, ProfileNoticeArgument(index));
  }
}

void Companions::TellOsdSettingsChanged() {
  const plat::WindowHandle osd = FindOsd();
  if (osd == 0) return;
  const OsdSettings& settings = working_.Osd();
  // Packs two 16-bit values into one argument: high 1 and low 2 give 0x00010002. The masks keep a
  // negative or large low value from spilling into the high half.
  const std::uint32_t value =
      ((static_cast<std::uint32_t>(settings.OsdValueHigh) & 0xFFFFu) << 16) |
      (static_cast<std::uint32_t>(settings.OsdValueLow) & 0xFFFFu);
  windows_.Post(osd, msg::kOsdSettingsChanged, 0,
                static_cast<plat::LParam>(static_cast<std::int32_t>(value)));
}

// Passes on a change made at the mouse. Settings go to the shared section, then to the customizer,
// and a CPI change also to the OSD; a button function changes no setting and concerns only the
// macro display. Nothing is told when `changed` is false.
void Companions::TellMouseChange(DeviceAction change, std::uint32_t value, bool changed) {
  const plat::WindowHandle customizer = FindCustomizer();
  const plat::WindowHandle osd = FindOsd();
  if (!changed) return;

  const bool isSetting = change != DeviceAction::kButtonFunction;
  // Must come before the message to the customizer, which could otherwise read the old values from
  // the section.
  if (isSetting) working_.WriteToSection();
  char trace[64];
  std::snprintf(trace, sizeof trace, "Show OSD %d\n", static_cast<int>(osd));
  trace_.Write(trace);
  const OsdSettings& settings = working_.Osd();
  if (isSetting) {
    if (customizer != 0) windows_.Post(customizer, msg::kMouseChanged, 0, 0);
    if (change == DeviceAction::kSetCpi && settings.ShowCpiOsd == 1) {
      // The text is saved before the OSD is told to show it.
      WriteCpiNotice();
      if (osd != 0) windows_.Post(osd, msg::kOsdShow, msg::kOsdShowMessage, 0);
    }
  }
  if (!isSetting && settings.ShowMacroOsd == 1) {
    // Button values count from 1 and records from 0, so value 3 passes index 2.
    const bool saved =
        SaveMacroOsdInfo(ini_, configPath_, working_.Block(), static_cast<int>(value) - 1);
    if (saved && osd != 0) windows_.Post(osd, msg::kOsdShow, msg::kOsdShowMacro, 0);
  }
}

void Companions::WriteCpiNotice() {
  const ProfileRecord* profile = working_.Current();
  if (profile == nullptr) return;
  const std::int32_t step = profile->CpiStep;
  if (step < 0 || step >= 8) return;  // no level to show
  // Widened before multiplying, because a large level times 90 would overflow 32 bits. Level 24
  // gives "CPI: 2160".
  const long long shown = static_cast<long long>(profile->CpiLevel_X[step]) * 90;
  char text[32];
  std::snprintf(text, sizeof text, "CPI: %lld", shown);
  SaveOsdMessage(ini_, configPath_, text);
}

void Companions::ShowCopiedText(const plat::CopyDataView* copy, bool connected) {
  // Anything but a block of exactly 151 bytes is ignored, so the copy below reads no more than the
  // sender declared.
  if (copy == nullptr || copy->cbData != kCopyDataSize || copy->lpData == nullptr) return;
  char bytes[kCopyDataSize];
  std::memcpy(bytes, copy->lpData, kCopyDataSize);
  const char* text = bytes + 1;
  // The text may fill all 150 bytes without a terminator; the bound ends it there.
  const std::size_t length = strnlen(text, kCopyDataSize - 1);
  // Saved even when no OSD runs or the mouse is absent; only the message depends on those.
  SaveOsdMessage(ini_, configPath_, std::string(text, length));
  const plat::WindowHandle osd = FindOsd();
  if (osd != 0 && connected) windows_.Post(osd, msg::kOsdShow, msg::kOsdShowMessage, 0);
}
