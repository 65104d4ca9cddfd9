// Started from an elevated program, the monitor runs elevated, and the system
// (UIPI) stops what programs of a lower level post to its window: Explorer's
// broadcast when its task bar comes back and its tray clicks, and the
// companions' messages. The window lets exactly those through.
#include "shell/Messages.h"
#include "shell/MonitorWnd.h"

void CMonitorWnd::AllowMessagesFromLowerLevels() {
  const std::uint32_t messages[] = {
      msg::kCustomizerApplyAll, msg::kCustomizerReload, msg::kCustomizerReloadAndApply,
      msg::kCustomizerNotice,   msg::kSystray,          msg::kDeviceEvent,
      msg::kDeviceArrival,      msg::kCopyData,
  };
  for (std::uint32_t message : messages) platform_.windows.AllowFromLowerLevels(Handle(), message);
  const std::uint32_t taskbarCreated = RegisteredMessage(names::kTaskbarCreated);
  if (taskbarCreated != 0) platform_.windows.AllowFromLowerLevels(Handle(), taskbarCreated);
}
