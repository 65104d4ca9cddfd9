// The customizer, the OSD program and the applets: started from the program
// folder, found by title, told by posted messages and by texts in
// config.ini.
//
// Threads: the window thread calls everything; SettingsThread calls the
// notices of an upload (TellApplyDone with origin 1, ShowProfileNotice). SetFolder runs once at
// start-up, before SettingsThread starts; the rest only reads the paths.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Framework.h"
#include "platform/Handles.h"
#include "platform/ProcessServices.h"
#include "platform/ProfileFiles.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"
#include "shell/DeviceEventDecoding.h"
#include "shell/UploadNotices.h"
#include "shell/WorkingSet.h"

class Companions : public UploadNotices {
 public:
  Companions(plat::WindowSystem& windows, plat::Shell& shell, plat::ProfileFiles& ini,
             plat::Trace& trace, WorkingSet& working);
  Companions(const Companions&) = delete;
  Companions& operator=(const Companions&) = delete;

  // The program folder, with its trailing backslash.
  void SetFolder(const std::string& appFolder);
  const std::string& ConfigPath() const { return configPath_; }

  plat::WindowHandle FindCustomizer();
  plat::WindowHandle FindOsd();

  // Brought to the front when it runs, else started.
  void OpenCustomizer();
  void StartPrograms();
  void CloseCustomizer();
  // The OSD program and the applets, in their order.
  void CloseWindows();

  // The customizer's OK and Apply buttons enabled again after an apply;
  // origin 0: the window thread applied, 1: SettingsThread uploaded.
  void TellApplyDone(int origin);
  // The OSD shows the current profile, if its notice is on.
  void ShowProfileNotice();
  void TellProfileChanged(int index);
  void TellOsdSettingsChanged();
  // What the mouse changed on its own, as WorkingSet::ApplyMouseChange took
  // it (`changed` its answer).
  void TellMouseChange(DeviceAction change, std::uint32_t value, bool changed);
  // A text another program sent with WM_COPYDATA, shown by the OSD when the
  // mouse is connected.
  void ShowCopiedText(const plat::CopyDataView* copy, bool connected);

  // UploadNotices, on SettingsThread.
  void UploadApplied() override { TellApplyDone(1); }
  void ActiveProfileSent() override { ShowProfileNotice(); }

 private:
  std::string CompanionPath(const char* relative) const;
  void WriteCpiNotice();

  plat::WindowSystem& windows_;
  plat::Shell& shell_;
  plat::ProfileFiles& ini_;
  plat::Trace& trace_;
  WorkingSet& working_;
  std::string appFolder_;
  std::string configPath_;
};
