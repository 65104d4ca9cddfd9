// The window world of the portable backend: own windows driven by a
// FrameWindow, foreign windows that a test adds and that only record what is
// posted to them, one message queue for the window thread, timers on a
// VirtualClock, and pop-up menus.
//
// Nothing runs by itself: posted messages and due timers reach the own
// windows when a test calls Pump, AdvanceTime or RunMessageLoop. Time moves
// only through the clock (AdvanceTime here, or a Sleep of the code under
// test); a timer that became due meanwhile fires at the next pump, once, as a
// real timer does.
//
// Log lines, one per call of the code under test. <window> is the window's
// title in double quotes, or #<handle> when it has none or does not exist;
// numbers are decimal:
//   CreateFrame "<title>" <exStyle> <style> <x> <y> <width> <height>
//   DestroyFrame <window>
//   RunMessageLoop
//   PostQuit <exitCode>
//   RegisterMessage "<name>"
//   FindByTitle "<title>"
//   Post <window> <message> <wParam> <lParam>
//   SetTimer <id> <ms>
//   KillTimer <id>
//   SetExStyle <window> <exStyle>
//   IsIconic <window>
//   ShowWindow <window> <command>
//   SetForeground <window>
//   SetActive <window>
//   LastActivePopup <window>
//   Foreground
//   ProcessIdOf <window>
//   CursorPos
//   CreatePopupMenu
//   AppendMenu <flags> <id> "<text>"
//   SetMenuDefaultItem <command>
//   TrackPopupMenu <flags> <x> <y> <owner window>
//   DestroyMenu
// DefaultProc is not logged; the destruction it does for WM_CLOSE is not
// logged either (the code under test did not ask for it by name).
// AllowFromLowerLevels is not logged: it sets a property of the window that
// AllowedFromLowerLevels reads, and no other call depends on its order.
//
// Thread-safe: any thread may post; one thread (the window thread) pumps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/portable/CallLog.h"
#include "platform/portable/VirtualClock.h"

namespace plat {

struct ReceivedMessage {
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

struct MenuItem {
  std::uint32_t flags = 0;
  std::uintptr_t id = 0;
  std::string text;
};

struct PopupMenu {
  static constexpr std::uint32_t kNoDefault = 0xFFFFFFFFu;
  std::vector<MenuItem> items;
  std::uint32_t defaultCommand = kNoDefault;
};

class PortableWindowSystem : public WindowSystem {
 public:
  PortableWindowSystem(VirtualClock& clock, CallLog* log = nullptr);

  WindowHandle CreateFrame(FrameWindow& window, const WindowCreateParams& params) override;
  void DestroyFrame(WindowHandle window) override;
  LResult DefaultProc(WindowHandle window, std::uint32_t message, WParam wParam,
                      LParam lParam) override;
  // Dispatches posted messages and due timers until PostQuit was called or
  // the main window was destroyed and no posted message is left, or until a
  // WM_QUIT posted to a window comes up; returns the exit code (0 for the
  // main window's end, wParam of a posted WM_QUIT). While nothing is queued
  // or due it waits for a post from another thread.
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;

  // The same number for the same name, from 0xC000 on as on Windows.
  std::uint32_t RegisterMessage(const char* name) override;
  WindowHandle FindByTitle(const char* title) override;
  bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
  bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) override;
  bool KillTimer(WindowHandle window, std::uintptr_t id) override;
  void SetExStyle(WindowHandle window, std::uint32_t exStyle) override;
  // Fails for a window that does not exist or is not an own one, as the
  // system refuses a window of another process.
  bool AllowFromLowerLevels(WindowHandle window, std::uint32_t message) override;

  bool IsIconic(WindowHandle window) override;
  void ShowWindow(WindowHandle window, int command) override;
  void SetForeground(WindowHandle window) override;
  void SetActive(WindowHandle window) override;
  WindowHandle LastActivePopup(WindowHandle window) override;
  WindowHandle Foreground() override;
  std::uint32_t ProcessIdOf(WindowHandle window) override;
  bool CursorPos(Point& point) override;

  MenuHandle CreatePopupMenu() override;
  bool AppendMenu(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                  const char* text) override;
  bool SetMenuDefaultItem(MenuHandle menu, std::uint32_t command) override;
  // Posts WM_COMMAND for the command set by ChooseOnTrack, if the menu holds
  // it, as the real menu does when it closes; otherwise nothing is chosen.
  bool TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                      WindowHandle owner) override;
  void DestroyMenu(MenuHandle menu) override;

  // --- Driving the world (not logged) ---

  // Dispatches posted messages and due timers until none is left or a posted
  // WM_QUIT comes up (QuitPosted and ExitCode then tell); returns how many
  // were dispatched.
  int Pump();
  // Moves the clock on by ms, firing the timers that fall due on the way in
  // time order, each at its due time, with a pump after each.
  void AdvanceTime(std::uint64_t ms);

  WindowHandle AddForeignWindow(const std::string& title, const std::string& className = "");
  // Removes a foreign window; what it received stays readable.
  bool RemoveWindow(WindowHandle window);
  // Everything posted to a foreign window, in order.
  std::vector<ReceivedMessage> ReceivedBy(WindowHandle window) const;

  void SetProcessId(WindowHandle window, std::uint32_t processId);
  void SetLastActivePopup(WindowHandle window, WindowHandle popup);
  void SetIconic(WindowHandle window, bool iconic);
  void SetCursorPos(Point point);
  void MakeForeground(WindowHandle window);
  // The next TrackPopupMenu chooses this command (once).
  void ChooseOnTrack(std::uint32_t commandId);

  // --- Reading the world ---

  bool Exists(WindowHandle window) const;
  bool IsVisible(WindowHandle window) const;
  std::uint32_t ExStyleOf(WindowHandle window) const;
  // The messages let through to the window with AllowFromLowerLevels, in
  // the order of the calls.
  std::vector<std::uint32_t> AllowedFromLowerLevels(WindowHandle window) const;
  std::string ClassNameOf(WindowHandle window) const;
  // SetForeground makes a window the foreground and the active window;
  // SetActive activates only an own window, as SetActiveWindow does.
  WindowHandle Active() const;
  WindowHandle CurrentForeground() const;  // not logged, unlike Foreground
  bool HasTimer(WindowHandle window, std::uintptr_t id) const;
  bool QuitPosted() const;
  int ExitCode() const;
  // The menu as it was when last shown by TrackPopupMenu.
  PopupMenu LastTrackedMenu() const;
  std::size_t OpenMenuCount() const;

 private:
  struct Window {
    std::string title;
    std::string className;
    FrameWindow* frame = nullptr;  // null for a foreign window
    std::uint32_t exStyle = 0;
    std::vector<std::uint32_t> allowedFromLowerLevels;
    bool visible = false;
    bool iconic = false;
    bool destroying = false;
    std::uint32_t processId = 0;
    WindowHandle lastActivePopup = 0;
  };
  struct Posted {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
  };
  struct Timer {
    WindowHandle window = 0;
    std::uintptr_t id = 0;
    std::uint32_t period = 0;
    std::uint64_t due = 0;
    std::uint64_t order = 0;  // breaks ties between timers due at once
  };

  template <typename MakeLine>
  void Log(MakeLine&& makeLine) {
    LogTo(log_, std::forward<MakeLine>(makeLine));
  }
  std::string NameOf(WindowHandle window) const;  // caller holds mutex_
  Window* Find(WindowHandle window);
  const Window* Find(WindowHandle window) const;
  WindowHandle NewHandle() { return nextHandle_++; }

  void Destroy(WindowHandle window);
  void Forget(WindowHandle window);  // caller holds mutex_
  int EndLoop(const Posted& quit);   // caller holds mutex_
  bool TakePosted(Posted& message);
  bool TakeDueTimer(Posted& message);
  std::vector<Timer>::iterator EarliestTimer();
  void Dispatch(const Posted& message);

  VirtualClock& clock_;
  CallLog* log_;

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::map<WindowHandle, Window> windows_;
  std::map<WindowHandle, std::vector<ReceivedMessage>> received_;
  std::deque<Posted> queue_;
  std::vector<Timer> timers_;
  std::map<MenuHandle, PopupMenu> menus_;
  std::map<std::string, std::uint32_t> registeredMessages_;
  PopupMenu lastTracked_;
  std::uint32_t chooseOnTrack_ = 0;
  bool chooseArmed_ = false;
  WindowHandle nextHandle_ = 0x10001;
  MenuHandle nextMenu_ = 0x20001;
  std::uint64_t nextTimerOrder_ = 0;
  WindowHandle mainWindow_ = 0;
  bool mainAssigned_ = false;
  bool quit_ = false;
  int exitCode_ = 0;
  WindowHandle foreground_ = 0;
  WindowHandle active_ = 0;
  Point cursor_;
};

}  // namespace plat
