// The hidden monitor window. Its thread receives everything that drives the
// program: device messages, customizer notices, timers and tray clicks. The
// window keeps the message map, the order of start-up and shutdown, and the
// routing of each message to the part that owns what it is about.
//
// Threads: the window thread calls every function here. The worker threads
// run in their own parts (UploadWorker, MacroWorker), never in the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "input/ButtonFunctions.h"
#include "input/MediaControl.h"
#include "input/TimerControl.h"
#include "platform/Framework.h"
#include "platform/Platform.h"
#include "profiles/Config.h"
#include "profiles/ProfileData.h"
#include "shell/Companions.h"
#include "shell/DeviceEventDecoding.h"
#include "shell/GameWatcher.h"
#include "shell/MacroWorker.h"
#include "shell/MonitorProcess.h"
#include "shell/OwnedHandles.h"
#include "shell/TrayIcon.h"
#include "shell/UploadWorker.h"
#include "shell/WorkingSet.h"

class CMonitorWnd : public plat::MappedWindow<CMonitorWnd>,
                    private TimerControl,
                    private plat::CrashResponder {
 public:
  using LResult = plat::LResult;
  using WParam = plat::WParam;
  using LParam = plat::LParam;

  CMonitorWnd(plat::Platform& platform, MonitorProcess& process);
  ~CMonitorWnd() override;
  CMonitorWnd(const CMonitorWnd&) = delete;
  CMonitorWnd& operator=(const CMonitorWnd&) = delete;

  static const plat::MessageMapEntry<CMonitorWnd> kMessageMap[16];

  // Message handlers.
  LResult OnCreate(WParam wParam, LParam lParam);
  LResult OnDestroy(WParam wParam, LParam lParam);
  LResult OnTimer(WParam id, LParam lParam);
  LResult OnCopyData(WParam sender, LParam data);
  LResult OnCustomizerApply(WParam wParam, LParam lParam);
  LResult OnCustomizerReload(WParam wParam, LParam lParam);
  LResult OnCustomizerReloadAndApply(WParam wParam, LParam lParam);
  LResult OnCustomizerNotice(WParam wParam, LParam lParam);
  LResult OnSystrayNotify(WParam wParam, LParam mouseMessage);
  LResult OnDeviceArrival(WParam kind, LParam lParam);
  LResult OnDeviceEvent(WParam eventClass, LParam argument);
  LResult OnCustomizer(WParam wParam, LParam lParam);
  LResult OnExit(WParam wParam, LParam lParam);
  LResult OnQueryEndSession(WParam wParam, LParam lParam);
  LResult OnEndSession(WParam ending, LParam lParam);
  LResult OnTaskbarCreated(WParam wParam, LParam lParam);

  // False while a worker thread that shutdown gave up on (SettingsThread
  // inside a driver call, MacroThread in a wait) still runs. It holds only
  // its own part and what that uses (UploadWorker: the working set and the
  // companions; MacroWorker: the player), never the window.
  bool WorkerThreadsEnded();

  const ProfileData& WorkingBlock() const { return working_->Block(); }
  const OsdSettings& Osd() const { return working_->Osd(); }
  UploadWorker& Uploads() { return *uploads_; }
  MacroWorker& Macros() { return *macros_; }

 private:
  // Device events.
  void RouteDeviceEvent(const DeviceEvent& event);
  void SwitchProfile(int index);
  void ApplyMouseChange(DeviceAction change, std::uint32_t value);
  void RunButtonProgram(int button);

  // The messages that other programs post to the window reach it whatever
  // the integrity levels.
  void AllowMessagesFromLowerLevels();

  // TimerControl, for the button and media functions.
  void StartTimer(std::uintptr_t id, std::uint32_t ms) override;
  void StopTimer(std::uintptr_t id) override;

  // CrashResponder (CrashResponse.cpp).
  void CrashReleaseHeldInput() override;
  void CrashRemoveTrayIcon() override;

  void Arrival();
  void Removal();
  // The monitor's view of the mouse, for everyone who reads it.
  void SetDeviceState(DeviceStateValue state);

  plat::Platform& platform_;
  MonitorProcess& process_;

  // Shared with the worker thread that uses each, which holds it while it
  // runs.
  std::shared_ptr<WorkingSet> working_;
  std::shared_ptr<Companions> companions_;
  std::shared_ptr<UploadWorker> uploads_;
  std::shared_ptr<MacroWorker> macros_;
  GameWatcher games_;
  TrayIcon tray_;
  ButtonFunctions buttonFunctions_;
  std::optional<MediaControl> media_;

  // What start-up reached, so that shutdown undoes only that.
  ComApartment com_;
  LoadedModule texts_;  // lan.dll, the program's texts
  bool fullyCreated_ = false;
};
