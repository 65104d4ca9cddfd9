// Everything the logic reaches the system through, bundled. The Win32 build
// gives the real one; tests build one from the portable backend's fakes.
#pragma once

#include "platform/CrashHandling.h"
#include "platform/InputSink.h"
#include "platform/Libraries.h"
#include "platform/PointerSystem.h"
#include "platform/ProcessList.h"
#include "platform/ProcessServices.h"
#include "platform/ProfileFiles.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SyncSystem.h"
#include "platform/ThreadSystem.h"
#include "platform/WindowAccess.h"
#include "platform/WindowSystem.h"

namespace plat {

struct Platform {
  WindowSystem& windows;
  ThreadSystem& threads;
  SyncSystem& sync;
  ProfileFiles& ini;
  Registry& registry;
  InputSink& input;
  WindowAccess& windowAccess;
  Shell& shell;
  ProcessList& processes;
  PointerSystem& pointer;
  Libraries& libraries;
  ProcessServices& process;
  Clock& clock;
  Trace& trace;
  CrashHandling& crash;
};

}  // namespace plat
