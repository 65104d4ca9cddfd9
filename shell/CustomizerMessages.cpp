// The customizer's messages and the texts other programs send, routed to
// the working set and the companions.
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

CMonitorWnd::LResult CMonitorWnd::OnCustomizer(WParam, LParam) {
  companions_->OpenCustomizer();
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerApply(WParam, LParam) {
  // The working set must hold the customizer's new values before the pointer settings are applied
  // from it.
  OnCustomizerReload(0, 0);
  working_->ApplyPointerSettings();
  working_->ReloadOsdSettings(process_.AppFolder);
  companions_->TellOsdSettingsChanged();
  // Nothing is queued without a connected mouse. When the upload is queued, SettingsThread reports
  // the end through UploadApplied; otherwise the report is sent here at once, so the customizer
  // gets its buttons back either way.
  const bool queued =
      process_.DeviceState == kDeviceConnected && uploads_->Post(msg::kUploadChanged);
  if (!queued) companions_->TellApplyDone(0);
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerReload(WParam, LParam) {
  working_->ReplaceFromSection();
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerReloadAndApply(WParam, LParam) {
  OnCustomizerReload(0, 0);
  working_->ApplyPointerSettings();
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnCustomizerNotice(WParam, LParam) { return 0; }

CMonitorWnd::LResult CMonitorWnd::OnCopyData(WParam, LParam data) {
  // The system keeps WM_COPYDATA data valid only during this call, and ShowCopiedText copies the
  // bytes before using them.
  companions_->ShowCopiedText(reinterpret_cast<const plat::CopyDataView*>(data),
                              process_.DeviceState == kDeviceConnected);
  return 1;
}
