// What SettingsThread tells the window's side when an upload ends: the one
// way an upload reaches the customizer and the OSD.
//
// Threads: SettingsThread calls both.
#pragma once

class UploadNotices {
 public:
  virtual ~UploadNotices() = default;
  // SettingsThread: the upload of the customizer's Apply is done.
  virtual void UploadApplied() = 0;
  // SettingsThread: the active profile was sent after a switch.
  virtual void ActiveProfileSent() = 0;
};
