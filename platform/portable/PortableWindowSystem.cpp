/*
 * Simulates windows, message delivery, timers, activation and pop-up menus in memory, on a virtual
 * clock. Post, SetTimer and TrackPopupMenu store work in queue_ and timers_; RunMessageLoop and
 * Pump take it out, posted messages before due timers, and Dispatch hands it to the window's
 * FrameWindow. Creation and destruction bypass the queue and call the FrameWindow directly. One
 * non-recursive mutex guards the shared state and is released before a FrameWindow is called,
 * because its handlers may call back into this class. The end of the loop is a flag with an exit
 * code, set by PostQuit, by the main window's destruction or by a posted quit message.
 */
#include "platform/portable/PortableWindowSystem.h"

#include <algorithm>
#include <string>
#include <utility>

namespace plat {

namespace {

constexpr std::uint32_t kCreate = 0x0001;
constexpr std::uint32_t kDestroy = 0x0002;
constexpr std::uint32_t kClose = 0x0010;
constexpr std::uint32_t kQuit = 0x0012;
constexpr std::uint32_t kNcDestroy = 0x0082;
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kVisibleStyle = 0x10000000;  // WS_VISIBLE
constexpr std::uint32_t kSeparator = 0x0800;         // MF_SEPARATOR
constexpr std::uint32_t kMinimumTimerMs = 10;        // USER_TIMER_MINIMUM

// A command found neither here nor in RestoresWindow leaves the iconic state alone: hiding a
// minimised window with 0 keeps it minimised.
bool MinimisesWindow(int command) {
  return command == 2 || command == 6 || command == 7 || command == 11;
}

bool RestoresWindow(int command) { return command == 1 || command == 3 || command == 9; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

PortableWindowSystem::PortableWindowSystem(VirtualClock& clock, CallLog* log)
    : clock_(clock), log_(log) {}

// --- Windows ---

WindowHandle PortableWindowSystem::CreateFrame(FrameWindow& window,
                                               const WindowCreateParams& params) {
  const std::string title = params.title != nullptr ? params.title : "";
  WindowHandle handle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Log([&] {
      return "CreateFrame " + Quoted(title) + " " + std::to_string(params.exStyle) + " " +
             std::to_string(params.style) + " " + std::to_string(params.x) + " " +
             std::to_string(params.y) + " " + std::to_string(params.width) + " " +
             std::to_string(params.height);
    });
    // Own and foreign windows draw on one rising counter, so an old handle finds no record instead
    // of a newer window.
    handle = NewHandle();
    Window& record = windows_[handle];
    record.title = title;
    // The record keeps a pointer to the caller's object, which must therefore live until Destroy
    // has detached it.
    record.frame = &window;
    record.exStyle = params.exStyle;
    record.visible = (params.style & kVisibleStyle) != 0;
  }
  // The record exists and the object knows its handle before the create message goes out, so the
  // handler can already set timers or post to itself.
  window.AttachHandle(this, handle);
  // A window that answers -1 refuses its creation. It is taken down through Destroy, so it still
  // gets both destruction messages and is detached before the caller sees 0.
  if (window.WindowProc(kCreate, 0, 0) == -1) {
    Destroy(handle);
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The main window is the first one whose creation succeeds and that still exists afterwards. If
  // the first frame refuses, the next one can take the role; once given, the role does not pass
  // on.
  if (!mainAssigned_ && Find(handle) != nullptr) {
    mainAssigned_ = true;
    mainWindow_ = handle;
  }
  return handle;
}

void PortableWindowSystem::DestroyFrame(WindowHandle window) {
  {
    // Logged in a block of its own: the title can be read only while the record exists, and
    // Destroy takes the mutex itself.
    std::lock_guard<std::mutex> lock(mutex_);
    Log([&] { return "DestroyFrame " + NameOf(window); });
  }
  Destroy(window);
}

LResult PortableWindowSystem::DefaultProc(WindowHandle window, std::uint32_t message, WParam,
                                          LParam) {
  // The window is destroyed within this call, not at the next pump. Other messages have no default
  // effect.
  if (message == kClose) Destroy(window);
  return 0;
}

// WM_DESTROY and WM_NCDESTROY reach the object before the window is gone;
// whatever was still queued or timed for it is dropped, as on Windows.
void PortableWindowSystem::Destroy(WindowHandle window) {
  FrameWindow* frame = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Window* record = Find(window);
    // The flag stops a second round when a handler of the destruction messages asks for
    // destruction again. Foreign windows have no object to tell and are left to RemoveWindow.
    if (record == nullptr || record->frame == nullptr || record->destroying) return;
    record->destroying = true;
    frame = record->frame;
  }
  // The object keeps its handle through both messages and is detached last, so its handlers can
  // still use the window.
  frame->WindowProc(kDestroy, 0, 0);
  frame->WindowProc(kNcDestroy, 0, 0);
  frame->AttachHandle(nullptr, 0);
  std::lock_guard<std::mutex> lock(mutex_);
  // Runs after the handlers, so that what they posted to the window or timed for it is dropped as
  // well.
  Forget(window);
  if (window == mainWindow_) {
    // The end of the main window sets the code to 0 even if a handler has just called PostQuit
    // with another one. The notification wakes a loop that waits on another thread.
    quit_ = true;
    exitCode_ = 0;
    posted_.notify_all();
  }
}

// Removes what refers to the handle in the queue, the timers and the activation state, without
// calling a window, so it can run under the lock. Another window's lastActivePopup may still hold
// the handle; LastActivePopup checks for that when it reads it.
void PortableWindowSystem::Forget(WindowHandle window) {
  windows_.erase(window);
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [window](const Posted& m) { return m.window == window; }),
               queue_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [window](const Timer& t) { return t.window == window; }),
                timers_.end());
  if (foreground_ == window) foreground_ = 0;
  if (active_ == window) active_ = 0;
}

// --- The message loop ---

int PortableWindowSystem::RunMessageLoop() {
  Log([&] { return "RunMessageLoop"; });
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Posted message;
    // Once quit_ is set, messages already queued are still delivered but timers no longer fire.
    // With two posts queued and then PostQuit(3), both posts are dispatched before the loop
    // returns 3.
    if (TakePosted(message) || (!quit_ && TakeDueTimer(message))) {
      if (message.message == kQuit) return EndLoop(message);
      // Dispatch locks the mutex itself and runs handlers that may post, so holding it here would
      // deadlock.
      lock.unlock();
      Dispatch(message);
      lock.lock();
    } else if (quit_) {
      return exitCode_;
    } else {
      // No predicate is needed: after a wake-up, spurious or not, the loop looks at the queue, the
      // timers and the flag again.
      posted_.wait(lock);
    }
  }
}

void PortableWindowSystem::PostQuit(int exitCode) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "PostQuit " + std::to_string(exitCode); });
  // This is a flag and not an entry in the queue, so it does not overtake messages that wait
  // there. A later call replaces the exit code.
  quit_ = true;
  exitCode_ = exitCode;
  posted_.notify_all();
}

// Unlike RunMessageLoop this does not look at quit_, so timers still fire after PostQuit. Messages
// that handlers post meanwhile are taken in the same call, and the count includes messages that
// Dispatch drops.
int PortableWindowSystem::Pump() {
  int dispatched = 0;
  for (;;) {
    Posted message;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!TakePosted(message) && !TakeDueTimer(message)) return dispatched;
      // The quit message is used up but not counted; messages behind it stay queued for the next
      // pump.
      if (message.message == kQuit) {
        EndLoop(message);
        return dispatched;
      }
    }
    Dispatch(message);
    ++dispatched;
  }
}

void PortableWindowSystem::AdvanceTime(std::uint64_t ms) {
  // Fixed before the first pump, because a handler may move the clock itself.
  const std::uint64_t target = clock_.NowMs() + ms;
  // Messages already waiting run at the old time, and timers they set count for the advance.
  Pump();
  for (;;) {
    std::uint64_t due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // From time 0, AdvanceTime(100) with one timer of period 40 stops at 40 and 80; the next due
      // time, 120, lies past the target, so the loop ends and the clock goes on to 100.
      auto next = EarliestTimer();
      if (next == timers_.end() || next->due > target) break;
      // Copied out, since the iterator may not outlive the lock: handlers in Pump can change
      // timers_.
      due = next->due;
    }
    clock_.AdvanceTo(due);
    Pump();
  }
  clock_.AdvanceTo(target);
  // Picks up what is left, such as messages that stood behind a posted quit when an earlier pump
  // stopped.
  Pump();
}

// A WM_QUIT that was posted to a window ends the loop as GetMessageA's 0
// does, with its wParam as the exit code; it reaches no window.
int PortableWindowSystem::EndLoop(const Posted& quit) {
  // Stored as well as returned: Pump ignores the result, and QuitPosted and ExitCode read these
  // fields.
  quit_ = true;
  exitCode_ = static_cast<int>(quit.wParam);
  return exitCode_;
}

// First in, first out. On an empty queue the caller's message is left as it was. The caller holds
// mutex_, as it does for TakeDueTimer and EarliestTimer.
bool PortableWindowSystem::TakePosted(Posted& message) {
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

// A timer fires once however long ago it fell due, and runs on from its due
// time, or from now when the clock jumped past its next one.
bool PortableWindowSystem::TakeDueTimer(Posted& message) {
  auto timer = EarliestTimer();
  const std::uint64_t now = clock_.NowMs();
  if (timer == timers_.end() || timer->due > now) return false;
  // A zero lParam means a timer without a callback function, as in WM_TIMER on Windows. The tick
  // is built here on demand and does not pass through queue_.
  message = Posted{timer->window, kTimer, timer->id, 0};
  timer->due += timer->period;
  // For a period of 100 due at 1000: taken at 1030, it is next due at 1100 and keeps its rhythm;
  // taken at 1250, 1100 is already past, so it is next due at 1350. The missed ticks are not made
  // up.
  if (timer->due <= now) timer->due = now + timer->period;
  return true;
}

// Gives end() when no timer is set. Two timers due at the same time fire in the order in which
// they were set.
std::vector<PortableWindowSystem::Timer>::iterator PortableWindowSystem::EarliestTimer() {
  return std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
}

// Every message of the queue came from a post to an own window: those of a
// window's creation and destruction and callback timer ticks are dropped, as
// the Win32 backend does.
void PortableWindowSystem::Dispatch(const Posted& message) {
  if (IsLifeCycleMessage(message.message) || IsCallbackTimer(message.message, message.lParam)) {
    return;
  }
  // The object is looked up under the lock but called outside it, so its handler can use this
  // class. A message whose window has gone meanwhile is dropped.
  FrameWindow* frame = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Window* record = Find(message.window);
    if (record != nullptr) frame = record->frame;
  }
  if (frame != nullptr) frame->WindowProc(message.message, message.wParam, message.lParam);
}

// --- Messages and timers ---

std::uint32_t PortableWindowSystem::RegisterMessage(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string wanted = name != nullptr ? name : "";
  Log([&] { return "RegisterMessage " + Quoted(wanted); });
  // A null or empty name gets 0 and takes no number from the range.
  if (wanted.empty()) return 0;
  constexpr std::uint32_t kFirstRegistered = 0xC000;
  // The new number comes from the count before the insertion: the first name gets 0xC000, the
  // second 0xC001. For a known name emplace inserts nothing and returns the existing entry. Names
  // are not removed, so the count does not give a number twice.
  const auto added = registeredMessages_.emplace(
      wanted, kFirstRegistered + static_cast<std::uint32_t>(registeredMessages_.size()));
  return added.first->second;
}

WindowHandle PortableWindowSystem::FindByTitle(const char* title) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "FindByTitle " + Quoted(title != nullptr ? title : ""); });
  if (title == nullptr) return 0;
  // The map is ordered by handle, so among windows with the same title the one created first is
  // found. The match is exact and covers own and foreign windows.
  for (const auto& [handle, window] : windows_) {
    if (window.title == title) return handle;
  }
  return 0;
}

bool PortableWindowSystem::Post(WindowHandle window, std::uint32_t message, WParam wParam,
                                LParam lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] {
    return "Post " + NameOf(window) + " " + std::to_string(message) + " " + std::to_string(wParam) +
           " " + std::to_string(lParam);
  });
  const Window* record = Find(window);
  if (record == nullptr) return false;
  // A foreign window has no handler to run, so its message is recorded at once, without a pump.
  // For an own window true means queued, not handled.
  if (record->frame == nullptr) {
    received_[window].push_back(ReceivedMessage{message, wParam, lParam});
  } else {
    queue_.push_back(Posted{window, message, wParam, lParam});
    posted_.notify_all();
  }
  return true;
}

bool PortableWindowSystem::SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "SetTimer " + std::to_string(id) + " " + std::to_string(ms); });
  const Window* record = Find(window);
  if (record == nullptr || record->frame == nullptr) return false;
  // Setting a timer again under the same window and id replaces it, and it then waits a full new
  // period.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; }),
                timers_.end());
  // A request for 1 ms is raised to 10, so at time 500 the timer falls due at 510. This also keeps
  // the period above zero, without which TakeDueTimer could not move a timer past the present.
  const std::uint32_t period = std::max(ms, kMinimumTimerMs);
  timers_.push_back(Timer{window, id, period, clock_.NowMs() + period, nextTimerOrder_++});
  return true;
}

bool PortableWindowSystem::KillTimer(WindowHandle window, std::uintptr_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "KillTimer " + std::to_string(id); });
  const auto before = timers_.size();
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; }),
                timers_.end());
  // True if there was such a timer. Since ticks are not queued ahead of time, none remains to be
  // delivered after this.
  return timers_.size() != before;
}

void PortableWindowSystem::SetExStyle(WindowHandle window, std::uint32_t exStyle) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "SetExStyle " + NameOf(window) + " " + std::to_string(exStyle); });
  if (Window* record = Find(window)) record->exStyle = exStyle;
}

bool PortableWindowSystem::AllowFromLowerLevels(WindowHandle window, std::uint32_t message) {
  std::lock_guard<std::mutex> lock(mutex_);
  Window* record = Find(window);
  if (record == nullptr || record->frame == nullptr) return false;
  // Not checked for duplicates: a message allowed twice is listed twice.
  record->allowedFromLowerLevels.push_back(message);
  return true;
}

// --- Showing and activating ---

bool PortableWindowSystem::IsIconic(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "IsIconic " + NameOf(window); });
  const Window* record = Find(window);
  return record != nullptr && record->iconic;
}

void PortableWindowSystem::ShowWindow(WindowHandle window, int command) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "ShowWindow " + NameOf(window) + " " + std::to_string(command); });
  Window* record = Find(window);
  if (record == nullptr) return;
  // Minimising commands count as visible too, so a window can be visible and iconic at once.
  // Command 9, for example, makes a hidden, minimised window visible and no longer iconic.
  record->visible = command != 0;  // SW_HIDE
  if (MinimisesWindow(command)) record->iconic = true;
  if (RestoresWindow(command)) record->iconic = false;
}

void PortableWindowSystem::SetForeground(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "SetForeground " + NameOf(window); });
  // An unknown handle changes nothing. A foreign window is accepted, so active_ can name one after
  // this call, though not through SetActive.
  if (Find(window) == nullptr) return;
  foreground_ = window;
  active_ = window;  // the foreground window's thread activates it
}

void PortableWindowSystem::SetActive(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "SetActive " + NameOf(window); });
  // SetActiveWindow activates only windows of the calling thread: a foreign
  // window belongs to another program and stays as it is.
  const Window* record = Find(window);
  if (record != nullptr && record->frame != nullptr) active_ = window;
}

WindowHandle PortableWindowSystem::LastActivePopup(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "LastActivePopup " + NameOf(window); });
  const Window* record = Find(window);
  if (record == nullptr) return 0;
  // The pop-up may have been removed since it was set, so it is looked up again; without a living
  // pop-up the window itself is the answer.
  if (record->lastActivePopup != 0 && Find(record->lastActivePopup) != nullptr) {
    return record->lastActivePopup;
  }
  return window;
}

WindowHandle PortableWindowSystem::Foreground() {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "Foreground"; });
  return foreground_;
}

std::uint32_t PortableWindowSystem::ProcessIdOf(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "ProcessIdOf " + NameOf(window); });
  const Window* record = Find(window);
  // 0 stands for an unknown window as well as for one whose process id was not set.
  return record != nullptr ? record->processId : 0;
}

bool PortableWindowSystem::CursorPos(Point& point) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "CursorPos"; });
  point = cursor_;
  return true;
}

// --- Pop-up menus ---

MenuHandle PortableWindowSystem::CreatePopupMenu() {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "CreatePopupMenu"; });
  const MenuHandle menu = nextMenu_++;
  menus_[menu] = PopupMenu{};
  return menu;
}

bool PortableWindowSystem::AppendMenu(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                                      const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string label = text != nullptr ? text : "";
  Log([&] {
    return "AppendMenu " + std::to_string(flags) + " " + std::to_string(id) + " " + Quoted(label);
  });
  auto found = menus_.find(menu);
  if (found == menus_.end()) return false;
  // The label is stored as a copy, so the caller's text need not outlive the call.
  found->second.items.push_back(MenuItem{flags, id, label});
  return true;
}

bool PortableWindowSystem::SetMenuDefaultItem(MenuHandle menu, std::uint32_t command) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "SetMenuDefaultItem " + std::to_string(command); });
  auto found = menus_.find(menu);
  if (found == menus_.end()) return false;
  const auto& items = found->second.items;
  // The default is named by command id, so its item must have been appended first. Separators do
  // not count, even with a matching id, and a failed call keeps the earlier default.
  const bool present = std::any_of(items.begin(), items.end(), [command](const MenuItem& item) {
    return item.id == command && (item.flags & kSeparator) == 0;
  });
  if (!present) return false;
  found->second.defaultCommand = command;
  return true;
}

bool PortableWindowSystem::TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x,
                                          std::int32_t y, WindowHandle owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] {
    return "TrackPopupMenu " + std::to_string(flags) + " " + std::to_string(x) + " " +
           std::to_string(y) + " " + NameOf(owner);
  });
  // Disarmed before the checks, so a call that fails for an unknown menu or owner uses up the
  // choice as well.
  const bool armed = std::exchange(chooseArmed_, false);
  auto found = menus_.find(menu);
  const Window* ownerWindow = Find(owner);
  if (found == menus_.end() || ownerWindow == nullptr) return false;
  // Copied so that the menu can still be examined after DestroyMenu.
  lastTracked_ = found->second;
  const auto& items = found->second.items;
  const bool choosable =
      armed && std::any_of(items.begin(), items.end(), [this](const MenuItem& item) {
        return item.id == chooseOnTrack_ && (item.flags & kSeparator) == 0;
      });
  // The result tells that the menu was shown, not that something was chosen: with a foreign owner,
  // or a command that the menu lacks, nothing is posted and the call still gives true.
  if (choosable && ownerWindow->frame != nullptr) {
    // The command goes through the queue, so the owner handles it at a later pump and not inside
    // this call.
    queue_.push_back(Posted{owner, kMessageCommand, chooseOnTrack_, 0});
    posted_.notify_all();
  }
  return true;
}

void PortableWindowSystem::DestroyMenu(MenuHandle menu) {
  std::lock_guard<std::mutex> lock(mutex_);
  Log([&] { return "DestroyMenu"; });
  menus_.erase(menu);
}

// --- Test set-up ---

WindowHandle PortableWindowSystem::AddForeignWindow(const std::string& title,
                                                    const std::string& className) {
  std::lock_guard<std::mutex> lock(mutex_);
  const WindowHandle handle = NewHandle();
  // The frame pointer stays null, and that is what marks the window as foreign in the other
  // methods.
  Window& record = windows_[handle];
  record.title = title;
  record.className = className;
  record.visible = true;
  return handle;
}

bool PortableWindowSystem::RemoveWindow(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* record = Find(window);
  // Own windows are refused because they must go through Destroy, which tells their object.
  if (record == nullptr || record->frame != nullptr) return false;
  Forget(window);
  return true;
}

std::vector<ReceivedMessage> PortableWindowSystem::ReceivedBy(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = received_.find(window);
  // A copy made under the lock, so later posts do not change the caller's list. For an own window
  // it is empty, as its messages go to queue_.
  return found != received_.end() ? found->second : std::vector<ReceivedMessage>{};
}

void PortableWindowSystem::SetProcessId(WindowHandle window, std::uint32_t processId) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Window* record = Find(window)) record->processId = processId;
}

void PortableWindowSystem::SetLastActivePopup(WindowHandle window, WindowHandle popup) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Window* record = Find(window)) record->lastActivePopup = popup;
}

void PortableWindowSystem::SetIconic(WindowHandle window, bool iconic) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Window* record = Find(window)) record->iconic = iconic;
}

void PortableWindowSystem::SetCursorPos(Point point) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_ = point;
}

void PortableWindowSystem::MakeForeground(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike SetForeground this neither checks the handle nor touches active_, so a test can pass 0
  // for no foreground window.
  foreground_ = window;
}

void PortableWindowSystem::ChooseOnTrack(std::uint32_t commandId) {
  std::lock_guard<std::mutex> lock(mutex_);
  chooseOnTrack_ = commandId;
  // A flag apart from the id, so that no command id has to mean "nothing to choose".
  chooseArmed_ = true;
}

// --- Reading the world ---

bool PortableWindowSystem::Exists(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Still true while a window handles its destruction messages, as its record goes after them.
  return Find(window) != nullptr;
}

bool PortableWindowSystem::IsVisible(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* record = Find(window);
  return record != nullptr && record->visible;
}

std::uint32_t PortableWindowSystem::ExStyleOf(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* record = Find(window);
  // 0 can also mean an existing window without extended styles; Exists tells the two apart.
  return record != nullptr ? record->exStyle : 0;
}

std::vector<std::uint32_t> PortableWindowSystem::AllowedFromLowerLevels(
    WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* record = Find(window);
  return record != nullptr ? record->allowedFromLowerLevels : std::vector<std::uint32_t>{};
}

std::string PortableWindowSystem::ClassNameOf(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* record = Find(window);
  return record != nullptr ? record->className : std::string();
}

WindowHandle PortableWindowSystem::Active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

WindowHandle PortableWindowSystem::CurrentForeground() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return foreground_;
}

bool PortableWindowSystem::HasTimer(WindowHandle window, std::uintptr_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stays true after a tick, because a timer repeats until it is killed or its window goes.
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.window == window && t.id == id; });
}

bool PortableWindowSystem::QuitPosted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once true it stays true: nothing in this class resets the flag.
  return quit_;
}

int PortableWindowSystem::ExitCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Also 0 before an end was asked for, so read it together with QuitPosted.
  return exitCode_;
}

PopupMenu PortableWindowSystem::LastTrackedMenu() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastTracked_;
}

std::size_t PortableWindowSystem::OpenMenuCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return menus_.size();
}

// --- Helpers ---

std::string PortableWindowSystem::NameOf(WindowHandle window) const {
  const Window* record = Find(window);
  // An untitled window with handle 0x10001 appears as #65537.
  if (record == nullptr || record->title.empty()) return "#" + std::to_string(window);
  return Quoted(record->title);
}

// The pointer stays valid while other windows are added, since std::map does not move its entries,
// but not once the window is forgotten. Use it only under the lock, and copy out what is needed
// later, as Destroy and Dispatch do with the frame.
PortableWindowSystem::Window* PortableWindowSystem::Find(WindowHandle window) {
  auto found = windows_.find(window);
  return found != windows_.end() ? &found->second : nullptr;
}

const PortableWindowSystem::Window* PortableWindowSystem::Find(WindowHandle window) const {
  auto found = windows_.find(window);
  return found != windows_.end() ? &found->second : nullptr;
}

}  // namespace plat
