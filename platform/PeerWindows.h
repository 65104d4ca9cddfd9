// What a companion program needs to talk to the monitor as the customizer
// does: other programs' windows found by title and posted to, the folder of
// the program behind a window, and a hidden window of its own, titled as the
// monitor expects, whose messages it waits for with a bound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Handles.h"

namespace plat {

class PeerWindows {
 public:
  virtual ~PeerWindows() = default;

  virtual WindowHandle Find(const char* title) = 0;  // FindWindowA(NULL, title)
  virtual bool Exists(WindowHandle window) = 0;      // IsWindow
  virtual bool Post(WindowHandle window, std::uint32_t message, WParam wParam,
                    LParam lParam) = 0;  // PostMessageA

  // The folder of the program file of the process that owns the window,
  // ending in a backslash; empty when it cannot be had.
  virtual std::string ProgramFolderOf(WindowHandle window) = 0;

  // A hidden top-level window with this title on the calling thread (one at
  // a time); false when it cannot be made. The messages posted or sent to it
  // are kept, in order, for NextMessage; WM_CLOSE is kept too and does not
  // destroy it.
  virtual bool OpenHiddenWindow(const char* title) = 0;
  virtual void CloseHiddenWindow() = 0;
  // Runs the calling thread's messages for at most ms and gives the first
  // message kept for the hidden window in that time; false when none came.
  virtual bool NextMessage(std::uint32_t ms, std::uint32_t& message) = 0;
};

}  // namespace plat
