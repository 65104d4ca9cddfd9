// The driver library's messages, decoded (DeviceEventDecoding) and routed to
// the parts; arrival and removal of the mouse.
#include <cstring>

#include "input/TiltScroll.h"
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

// Returns 1 whatever the event decodes to; an event of kNone passes through the routing without
// effect.
CMonitorWnd::LResult CMonitorWnd::OnDeviceEvent(WParam eventClass, LParam argument) {
  RouteDeviceEvent(DecodeDeviceEvent(msg::kDeviceEvent, eventClass, argument));
  return 1;
}

CMonitorWnd::LResult CMonitorWnd::OnDeviceArrival(WParam kind, LParam lParam) {
  RouteDeviceEvent(DecodeDeviceEvent(msg::kDeviceArrival, kind, lParam));
  return 1;
}

// `current` may be null, and each case settles that for itself: a tilt is dropped, a media
// function gets -1 as its option, and ApplyMouseChange tests again on its own.
void CMonitorWnd::RouteDeviceEvent(const DeviceEvent& event) {
  const ProfileRecord* current = working_->Current();
  switch (event.action) {
    case DeviceAction::kArrival:
      // The state test drops a repeated arrival, which would otherwise sleep another second and
      // upload everything again.
      if (process_.DeviceState != kDeviceConnected) Arrival();
      break;
    case DeviceAction::kRemoval:
      // Only kDeviceRemoved is tested, so a removal reported while the state is still
      // kDeviceNotFound does run Removal.
      if (process_.DeviceState != kDeviceRemoved) Removal();
      break;
    case DeviceAction::kTiltLeft:
    case DeviceAction::kTiltRight:
      if (current == nullptr) break;
      TiltScroll(event.action == DeviceAction::kTiltLeft ? -1 : +1, current->TiltSpeed,
                 platform_.windowAccess, platform_.input);
      break;
    case DeviceAction::kSwitchProfile:
      SwitchProfile(static_cast<int>(event.value));
      break;
    case DeviceAction::kButtonFunction:
      // The callback only posts a request to MacroThread, so a macro's waits never hold up the
      // window thread.
      buttonFunctions_.DispatchButtonFunction(working_->Block(),
                                              static_cast<std::uint16_t>(event.value),
                                              [this] { return macros_->PostPlayRequest(); });
      // Only the low byte goes on as the button: an argument of 0x0203 is reported as button 3.
      if (event.countsAsChange) ApplyMouseChange(event.action, event.value & 0xFFu);
      break;
    case DeviceAction::kRunProgram:
      RunButtonProgram(static_cast<int>(event.value));
      break;
    case DeviceAction::kOpenCustomizer:
      // Posted, not called, so it arrives through the message map like the tray menu's command,
      // after this message is done.
      platform_.windows.Post(Handle(), msg::kCommand, msg::kCommandCustomizer, 0);
      break;
    case DeviceAction::kSetCpi:
    case DeviceAction::kSetReportRate:
    case DeviceAction::kSetSensitivity:
      ApplyMouseChange(event.action, event.value);
      break;
    case DeviceAction::kMedia:
      // Empty until OnCreate has built it, because it needs the window's handle.
      if (!media_) break;
      media_->DispatchMediaFunction(static_cast<int>(event.value), static_cast<int>(event.option),
                                    current != nullptr ? current->MediaOption : -1);
      break;
    case DeviceAction::kNone:
      break;
  }
}

// The sleep is on the window thread, so no other message is handled during it. The state is set
// before the devices are opened, and Removal undoes the tray icon and the game check timer.
void CMonitorWnd::Arrival() {
  platform_.clock.Sleep(1000);
  SetDeviceState(kDeviceConnected);
  uploads_->OpenDevices();
  // Marked before the request is posted; the other way round, the upload thread could take up the
  // request before the marks are there.
  working_->MarkAllPending();
  uploads_->Post(msg::kUploadEverything);
  tray_.Add();
  SaveDeviceState(platform_.ini, companions_->ConfigPath(), 1);
  platform_.windows.SetTimer(Handle(), timer::kGameCheck, timer::kGameCheckMs);
}

void CMonitorWnd::Removal() {
  SetDeviceState(kDeviceRemoved);
  uploads_->CloseDevices();
  uploads_->RequestStop();
  tray_.Remove();
  platform_.windows.KillTimer(Handle(), timer::kGameCheck);
  SaveDeviceState(platform_.ini, companions_->ConfigPath(), 0);
  companions_->CloseCustomizer();
}

// Serves both the mouse's own event and the game check timer. An index outside 0 to kProfileCount
// - 1 is dropped before anything changes. The new index is set first because the steps after it
// work on the current profile, and the companions hear of it last.
void CMonitorWnd::SwitchProfile(int index) {
  if (index < 0 || index >= kProfileCount) return;
  working_->SetCurrent(index);
  working_->WriteToSection();
  uploads_->Post(msg::kUploadActiveProfile);
  working_->StorePointerSettings(index);
  working_->ApplyPointerSettings();
  companions_->TellProfileChanged(index);
}

// The profile is written first; the customizer and the OSD then hear of it.
void CMonitorWnd::ApplyMouseChange(DeviceAction change, std::uint32_t value) {
  if (working_->Current() == nullptr) return;
  const bool changed = working_->ApplyMouseChange(change, value);
  companions_->TellMouseChange(change, value, changed);
}

// Buttons count from 1 and records from 0, so button 1 reads record 0. A missing record or one
// with another function type opens nothing.
void CMonitorWnd::RunButtonProgram(int button) {
  const MacroKeyInfo* record = CurrentButtonRecord(working_->Block(), button - 1);
  if (record == nullptr || record->FunctionType != kFunctionOpenProgram) return;
  // The stored path need not carry its terminator.
  char path[sizeof record->ProgramPath + 1] = {};
  // The buffer is one byte longer than the field and starts zeroed, so the text ends even when the
  // path fills the whole field.
  std::memcpy(path, record->ProgramPath, sizeof record->ProgramPath);
  platform_.shell.Open(path);
}
