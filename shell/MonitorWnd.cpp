/*
 * Builds the monitor's parts, starts them in OnCreate, takes them down in OnDestroy and passes
 * timers and tray clicks to them in between. The message map leads each message to its handler,
 * all on the window thread. Uploads and macros run on worker threads that are reached by posted
 * requests. fullyCreated_ and the parts' own state tell OnDestroy how far start-up came.
 */
#include "shell/MonitorWnd.h"

#include "shell/AppFolder.h"
#include "shell/Messages.h"

namespace {
constexpr std::uint32_t kWsExToolWindow = 0x00000080u;
constexpr std::uint32_t kWorkerStackSize = 4096;
}  // namespace

// The second column tells the two kCommand entries apart by command number. The last entry has no
// fixed number: its message is registered under a name. The header repeats the size 16, so a new
// entry changes both places.
const plat::MessageMapEntry<CMonitorWnd> CMonitorWnd::kMessageMap[16] = {
    {msg::kCreate, 0, &CMonitorWnd::OnCreate},
    {msg::kDestroy, 0, &CMonitorWnd::OnDestroy},
    {msg::kTimer, 0, &CMonitorWnd::OnTimer},
    {msg::kCopyData, 0, &CMonitorWnd::OnCopyData},
    {msg::kCustomizerApplyAll, 0, &CMonitorWnd::OnCustomizerApply},
    {msg::kCustomizerReload, 0, &CMonitorWnd::OnCustomizerReload},
    {msg::kCustomizerReloadAndApply, 0, &CMonitorWnd::OnCustomizerReloadAndApply},
    {msg::kCustomizerNotice, 0, &CMonitorWnd::OnCustomizerNotice},
    {msg::kSystray, 0, &CMonitorWnd::OnSystrayNotify},
    {msg::kDeviceArrival, 0, &CMonitorWnd::OnDeviceArrival},
    {msg::kDeviceEvent, 0, &CMonitorWnd::OnDeviceEvent},
    {msg::kCommand, msg::kCommandCustomizer, &CMonitorWnd::OnCustomizer},
    {msg::kCommand, msg::kCommandExit, &CMonitorWnd::OnExit},
    {msg::kQueryEndSession, 0, &CMonitorWnd::OnQueryEndSession},
    {msg::kEndSession, 0, &CMonitorWnd::OnEndSession},
    {0, 0, &CMonitorWnd::OnTaskbarCreated, names::kTaskbarCreated},
};

// Members are built in the order of their declaration, and later ones take earlier ones:
// companions_ needs working_, uploads_ needs both, and buttonFunctions_ needs the player inside
// macros_.
CMonitorWnd::CMonitorWnd(plat::Platform& platform, MonitorProcess& process)
    : platform_(platform),
      process_(process),
      working_(std::make_shared<WorkingSet>(platform.sync, platform.ini, platform.registry,
                                            platform.pointer)),
      companions_(std::make_shared<Companions>(platform.windows, platform.shell, platform.ini,
                                               platform.trace, *working_)),
      uploads_(std::make_shared<UploadWorker>(platform.threads, platform.clock, platform.libraries,
                                              working_, companions_)),
      macros_(std::make_shared<MacroWorker>(platform.threads, platform.input)),
      games_(platform.windows, platform.processes),
      tray_(platform.shell, platform.windows, platform.libraries, platform.process, platform.clock),
      buttonFunctions_(platform.input, macros_->Player(), *this),
      com_(platform.process),
      texts_(platform.libraries) {}

CMonitorWnd::~CMonitorWnd() { platform_.crash.SetResponder(nullptr); }

CMonitorWnd::LResult CMonitorWnd::OnCreate(WParam wParam, LParam lParam) {
  if (Default(msg::kCreate, wParam, lParam) == -1) return -1;
  platform_.crash.SetResponder(this);
  AllowMessagesFromLowerLevels();
  // Built here and not in the constructor, as the window has a handle only now.
  media_.emplace(platform_.input, platform_.windowAccess, platform_.registry,
                 static_cast<TimerControl&>(*this), Handle());

  com_.Enter();
  platform_.process.InitCommonControls();

  char modulePath[260] = {};
  const std::size_t length = platform_.process.ModuleFileName(modulePath, sizeof modulePath);
  process_.AppFolder =
      length == 0 ? std::string() : AppFolderFromModulePath(std::string(modulePath, length));

  // The file name is appended directly, so a folder that is not empty has to end in a separator.
  texts_.Load((process_.AppFolder + "lan.dll").c_str());
  tray_.Attach(Handle(), texts_.Get());
  companions_->SetFolder(process_.AppFolder);
  working_->OpenMouseSettingsKey();
  uploads_->LoadDriver(process_.AppFolder);

  working_->Load(process_.AppFolder);
  // Returning -1 from creation makes the system destroy the window. No worker has been started
  // yet, and fullyCreated_ is still false, so OnDestroy skips closing the companions.
  if (!working_->OpenSection()) return -1;

  // The threads start only after the working set is loaded and its section open, since the upload
  // thread works on that set.
  macros_->Start(kWorkerStackSize);
  uploads_->Start(kWorkerStackSize);

  platform_.windows.SetExStyle(Handle(), kWsExToolWindow);

  const bool present = uploads_->Connect(Handle(), process_.VendorId, process_.ProductId);
  if (present) platform_.windows.SetTimer(Handle(), timer::kGameCheck, timer::kGameCheckMs);

  if (present) {
    // The first upload waits for this timer, so creation can finish before it is requested.
    platform_.windows.SetTimer(Handle(), timer::kFirstUpload, timer::kFirstUploadMs);
    tray_.Add();
    if (process_.OpenCustomizerAtStart) companions_->OpenCustomizer();
    SetDeviceState(kDeviceConnected);
  } else {
    SetDeviceState(kDeviceNotFound);
  }
  SaveDeviceState(platform_.ini, companions_->ConfigPath(), present ? 1 : 0);
  working_->ApplyPointerSettings();
  companions_->StartPrograms();
  // Set last, so that it is true only when every step above was reached.
  fullyCreated_ = true;
  return 0;
}

// Shutdown runs in a fixed order: held keys, timers, companions, the two worker threads, then what
// those threads use. The section is closed only after both were told to stop, and the crash
// responder is cleared last, so until then a crash can still release input and remove the icon.
CMonitorWnd::LResult CMonitorWnd::OnDestroy(WParam wParam, LParam lParam) {
  platform_.crash.ShutdownBegun();
  // A playing macro would go on typing while the joins below wait; what it
  // holds is released before anything else.
  macros_->ReleaseHeldKeys();
  if (uploads_->LinkOpened()) {
    platform_.windows.KillTimer(Handle(), timer::kGameCheck);
    platform_.windows.KillTimer(Handle(), timer::kFirstUpload);
  }
  if (fullyCreated_) {
    companions_->CloseCustomizer();
    companions_->CloseWindows();
  }

  uploads_->StopForGood();
  uploads_->StopAndClose();

  macros_->Stop();

  com_.Reset();
  working_->CloseSection();

  if (tray_.Shown()) tray_.Remove();

  texts_.Reset();
  fullyCreated_ = false;
  // Nothing is held and no icon shown any more.
  platform_.crash.SetResponder(nullptr);
  return Default(msg::kDestroy, wParam, lParam);
}

CMonitorWnd::LResult CMonitorWnd::OnTimer(WParam id, LParam lParam) {
  switch (id) {
    case timer::kGameCheck: {
      const int game = games_.ProfileToSwitchTo(working_->Block());
      // A negative result means no switch; 0 is a valid profile.
      if (game >= 0) SwitchProfile(game);
      break;
    }
    case timer::kFirstUpload:
      // A window timer repeats until it is killed, so without this the full upload would be
      // requested every 200 ms.
      platform_.windows.KillTimer(Handle(), timer::kFirstUpload);
      uploads_->Post(msg::kUploadEverything);
      break;
    case MediaControl::kVolumeTimer:
      if (media_) media_->OnVolumeTimer();
      break;
    case ButtonFunctions::kComboTimer:
      buttonFunctions_.OnComboTimer();
      break;
    default:
      break;
  }
  return Default(msg::kTimer, id, lParam);
}

CMonitorWnd::LResult CMonitorWnd::OnExit(WParam, LParam) {
  platform_.crash.ShutdownBegun();
  // Posted, so this handler returns before the window begins to close.
  platform_.windows.Post(Handle(), msg::kClose, 0, 0);
  return 0;
}

// lParam carries the mouse message. A double click sends a button-down first, so BringForward runs
// before the customizer is opened.
CMonitorWnd::LResult CMonitorWnd::OnSystrayNotify(WParam, LParam mouseMessage) {
  switch (static_cast<std::uint32_t>(mouseMessage)) {
    case msg::kLButtonDown:
      tray_.BringForward();
      break;
    case msg::kLButtonDblClk:
      platform_.trace.Write("OnSystrayNotify WM_LBUTTONDBLCLK\n");
      companions_->OpenCustomizer();
      break;
    case msg::kRButtonDown:
      tray_.ShowMenu();
      break;
    default:
      break;
  }
  return 0;
}

CMonitorWnd::LResult CMonitorWnd::OnTaskbarCreated(WParam, LParam) {
  tray_.OnTaskbarCreated();
  return 0;
}

// These timers arrive in OnTimer beside the window's own, so an ID must differ from kGameCheck
// (500) and kFirstUpload (502) and needs a case there.
void CMonitorWnd::StartTimer(std::uintptr_t id, std::uint32_t ms) {
  platform_.windows.SetTimer(Handle(), id, ms);
}

void CMonitorWnd::StopTimer(std::uintptr_t id) { platform_.windows.KillTimer(Handle(), id); }

// The state is kept in two places, the process-wide value and the upload worker's flag. Changing
// it only through here keeps them in step; both kDeviceNotFound and kDeviceRemoved count as not
// connected for the worker.
void CMonitorWnd::SetDeviceState(DeviceStateValue state) {
  process_.DeviceState = state;
  uploads_->SetConnected(state == kDeviceConnected);
}

// The thread that shutdown gave up on first, as it was asked to stop first.
bool CMonitorWnd::WorkerThreadsEnded() { return uploads_->Ended() && macros_->Ended(); }
