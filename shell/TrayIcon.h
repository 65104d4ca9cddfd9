// The tray icon, shown while the mouse is connected: its record as last
// added, whether it is to be shown, the re-add after the shell's
// TaskbarCreated broadcast, and its menu.
//
// Threads: the window thread calls everything; the crash response, on the
// thread that faulted, calls Shown and DeleteRecord, which allocate nothing
// and take no lock.
#pragma once

#include <atomic>

#include "platform/Handles.h"
#include "platform/Libraries.h"
#include "platform/ProcessServices.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

class TrayIcon {
 public:
  TrayIcon(plat::Shell& shell, plat::WindowSystem& windows, plat::Libraries& libraries,
           plat::ProcessServices& process, plat::Clock& clock);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The window the icon notifies, and the module of its texts; at start-up.
  void Attach(plat::WindowHandle window, plat::ModuleHandle texts);

  // Made from the program file's icon and the tooltip text, then shown.
  void Add();
  void Remove();
  bool Shown() const { return shown_; }
  // The shell's delete alone: the icon handle and the flag left as they are.
  void DeleteRecord();
  // The shell (re)started and its tray holds no icon of ours.
  void OnTaskbarCreated();

  // A click on the icon: the window's last popup brought to the front.
  void BringForward();
  // A right click: the menu, open customizer and exit.
  void ShowMenu();

 private:
  void ShowRecord();
  plat::WindowHandle FrontPopup();

  plat::Shell& shell_;
  plat::WindowSystem& windows_;
  plat::Libraries& libraries_;
  plat::ProcessServices& process_;
  plat::Clock& clock_;
  plat::WindowHandle window_ = 0;
  plat::ModuleHandle texts_ = 0;
  plat::IconHandle icon_ = 0;
  plat::NotifyIconRecord record_;  // as last added
  std::atomic<bool> shown_{false};
};
