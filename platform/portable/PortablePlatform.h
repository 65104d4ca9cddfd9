// The whole portable world in one object: every fake of the backend, sharing
// one virtual clock and one call log, and the plat::Platform that bundles
// them for the code under test.
#pragma once

#include "platform/Platform.h"
#include "platform/portable/CallLog.h"
#include "platform/portable/FakeWindowTree.h"
#include "platform/portable/PortableCrashHandling.h"
#include "platform/portable/LoggedProfileFiles.h"
#include "platform/portable/MemoryRegistry.h"
#include "platform/portable/PortableLibraries.h"
#include "platform/portable/PortableProcessList.h"
#include "platform/portable/PortableProcessServices.h"
#include "inifiles/PortableProfileFiles.h"
#include "platform/portable/PortableShell.h"
#include "platform/portable/PortableSync.h"
#include "platform/portable/PortableThreads.h"
#include "platform/portable/PortableWindowSystem.h"
#include "platform/portable/RecordingInputSink.h"
#include "platform/portable/RecordingPointerSystem.h"
#include "platform/portable/RecordingTrace.h"
#include "platform/portable/VirtualClock.h"

namespace plat {

class PortablePlatform {
 public:
  PortablePlatform()
      : clock(&log),
        trace(&log),
        windows(clock, &log),
        sync(&log),
        ini(&log),
        registry(&log),
        shell(&log),
        processes(&log),
        pointer(&log),
        libraries(&log),
        process(&log),
        threads(&log, &clock),
        platform{windows, threads,   sync,    ini,       registry, input, windowAccess,
                 shell,   processes, pointer, libraries, process,  clock, trace, crash} {}
  PortablePlatform(const PortablePlatform&) = delete;
  PortablePlatform& operator=(const PortablePlatform&) = delete;

  CallLog log;
  VirtualClock clock;
  RecordingTrace trace;
  PortableWindowSystem windows;
  PortableSync sync;
  LoggedProfileFiles ini;
  MemoryRegistry registry;
  RecordingInputSink input;
  FakeWindowTree windowAccess;
  PortableShell shell;
  PortableProcessList processes;
  RecordingPointerSystem pointer;
  PortableLibraries libraries;
  PortableProcessServices process;
  PortableCrashHandling crash;
  // Last but the bundle: destroyed first, it ends worker threads a failed
  // test left running while the fakes they use still exist.
  PortableThreads threads;

  Platform platform;
};

}  // namespace plat
