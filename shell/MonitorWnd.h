// The hidden monitor window. Its thread receives everything that drives the
// program: device messages, customizer notices, timers and tray clicks. The
// window keeps the message map, the order of start-up and shutdown, and the
// routing of each message to the part that owns what it is about.
//
// Threads: the window thread calls every function here, save the two
// worker loops (ServeSettingsRequests on SettingsThread, ServeMacroRequests
// on MacroThread) and what they call.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "device/DriverLibrary.h"
#include "device/SettingsUpload.h"
#include "input/ButtonFunctions.h"
#include "input/MacroPlayer.h"
#include "input/MediaControl.h"
#include "input/TimerControl.h"
#include "platform/Framework.h"
#include "platform/Platform.h"
#include "profiles/Config.h"
#include "profiles/ProfileData.h"
#include "shell/Companions.h"
#include "shell/DeviceEventDecoding.h"
#include "shell/GameWatcher.h"
#include "shell/MonitorProcess.h"
#include "shell/OwnedHandles.h"
#include "shell/TrayIcon.h"
#include "shell/WorkingSet.h"

class CMonitorWnd : public plat::MappedWindow<CMonitorWnd>, private TimerControl {
 public:
  using LResult = plat::LResult;
  using WParam = plat::WParam;
  using LParam = plat::LParam;

  CMonitorWnd(plat::Platform& platform, MonitorProcess& process);
  ~CMonitorWnd() override;
  CMonitorWnd(const CMonitorWnd&) = delete;
  CMonitorWnd& operator=(const CMonitorWnd&) = delete;

  static const plat::MessageMapEntry<CMonitorWnd> kMessageMap[16];
  // How long shutdown waits for SettingsThread to end: longer than the
  // longest stretch between two stop checks of an upload (one profile's
  // button table and its 16 macros, then the next profile's table: 18 blocks
  // of two 100 ms packets, 3.6 s), with room for slow writes.
  static constexpr std::uint32_t kSettingsThreadStopBoundMs = 5000;
  // How long shutdown waits for MacroThread, which sends nothing once its
  // held keys were released and may only sleep out the wait it is in.
  static constexpr std::uint32_t kMacroThreadStopBoundMs = 1000;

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
  // inside a driver call, MacroThread in a wait) still runs in this object:
  // the object must then stay until the process ends.
  bool WorkerThreadsEnded();

  const ProfileData& WorkingBlock() const { return working_.Block(); }
  const OsdSettings& Osd() const { return working_.Osd(); }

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

  void Arrival();
  void Removal();
  void RequestUploadStop();
  void StopUploadsForGood();
  bool BeginUploadRequest();
  void EndUploadRequest();
  bool StopSettingsThread();
  void StopMacroThread();
  bool StopWorker(plat::ThreadInfo& thread, bool& givenUp, std::uint32_t boundMs);
  void CloseDriverLibrary(bool settingsThreadEnded);
  bool PostToSettingsThread(std::uintptr_t request);
  bool PostPlayRequest();

  static void MacroThreadMain(void* window);
  static void SettingsThreadMain(void* window);
  void ServeMacroRequests();
  void ServeSettingsRequests();
  void CarryOutUploadRequest(std::uintptr_t request);

  plat::Platform& platform_;
  MonitorProcess& process_;

  WorkingSet working_;
  Companions companions_;
  GameWatcher games_;
  TrayIcon tray_;

  DriverLibrary driver_;
  std::unique_ptr<ProfileData> settingsSnapshot_;
  SettingsUploader uploader_;
  MacroPlayer macroPlayer_;
  ButtonFunctions buttonFunctions_;
  std::optional<MediaControl> media_;

  // What start-up reached, so that shutdown undoes only that.
  ComApartment com_;
  LoadedModule texts_;  // lan.dll, the program's texts
  bool deviceConnected_ = false;
  bool fullyCreated_ = false;
  bool settingsThreadGivenUp_ = false;
  bool macroThreadGivenUp_ = false;
};
