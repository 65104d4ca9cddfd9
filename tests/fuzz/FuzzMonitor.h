// What the fuzz targets that drive a whole monitor on the portable backend
// share: the program folder and its config.ini, held in memory, a fake driver
// library and the start and shutdown of the monitor. Each function that can fail takes
// the target's name, so that a failure message says which target it was.
#ifndef TESTS_FUZZ_FUZZMONITOR_H_
#define TESTS_FUZZ_FUZZMONITOR_H_

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/portable/PortablePlatform.h"
#include "shell/AppFolder.h"
#include "shell/MonitorApp.h"
#include "shell/MonitorWnd.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// The program folder. Its files are held in memory by the platform's
// profile-file functions, so that each is parsed once and a write parses only
// the lines it writes.
constexpr char kProgramFolder[] = "C:\\Monitor\\";

// --- The driver library: the mouse takes everything ------------------------

// Whether the mouse is there when the monitor opens it; a target may clear it
// before starting the monitor.
inline int g_present = 1;

inline int SetIds(int, int) { return 1; }
inline int OpenMonitor(void*, unsigned, unsigned) { return 1; }
inline int Done() { return 1; }
inline int Present() { return g_present; }
inline int Write(unsigned char*, int) { return 1; }
inline int Read(unsigned char*, int) { return 0; }

inline const std::map<std::string, void*>& DriverExports() {
  static const std::map<std::string, void*> exports = {
      {"Set_VIDPID", reinterpret_cast<void*>(&SetIds)},
      {"Open_DevMonitor", reinterpret_cast<void*>(&OpenMonitor)},
      {"Open_FeatureDevice", reinterpret_cast<void*>(&Done)},
      {"Close_FeatureDevice", reinterpret_cast<void*>(&Done)},
      {"Open_ReportDevice", reinterpret_cast<void*>(&Present)},
      {"Close_ReportDevice", reinterpret_cast<void*>(&Done)},
      {"SetFeature", reinterpret_cast<void*>(&Write)},
      {"WriteUSB", reinterpret_cast<void*>(&Write)},
      {"GetFeature", reinterpret_cast<void*>(&Read)},
      {"ReadUSB", reinterpret_cast<void*>(&Read)},
      {"Close_DevMonitor", reinterpret_cast<void*>(&Done)},
  };
  return exports;
}

// --- A running monitor -------------------------------------------------------

// A target's world derives from this: it fills in what the monitor should
// find (the mouse's registry key, above all) and then calls Start. The
// monitor is shut down before the platform it runs on goes away.
class Monitor {
 public:
  Monitor() { world.ini.Files().KeepFilesInMemory(); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  ~Monitor() {
    if (app->Window()->Handle() != 0) world.windows.DestroyFrame(handle);
    app->ExitInstance();
    app.reset();
  }

  // Holds text as the program folder's config.ini.
  void WriteConfig(const std::string& text) {
    world.ini.Files().PutFile(std::string(kProgramFolder) + "config.ini", text);
  }

  // Starts the monitor as the program file modulePath (by default in the
  // program folder) with its worker threads failing to start, so that each
  // input runs on the window thread alone and behaves the same on every run;
  // then lets its first upload request go by. The libraries are where the
  // monitor looks for them.
  void Start(const char* target,
             const std::string& modulePath = std::string(kProgramFolder) + "monitor.exe") {
    constexpr std::size_t kPathBuffer = 260;  // what the monitor reads the path into
    const std::string folder = AppFolderFromModulePath(modulePath.substr(0, kPathBuffer - 1));
    world.registry.AddKey(plat::RegistryRoot::CurrentUser, "Control Panel\\Desktop");
    world.process.SetModuleFileName(modulePath);
    world.libraries.AddModule(folder + "hiddriver.dll", DriverExports());
    world.libraries.AddModule(folder + "lan.dll", {},
                              {{1002, "Open customizer"}, {1003, "Exit"}, {1004, "Mouse"}});
    world.threads.FailStarts(true);
    app = std::make_unique<CMonitorApp>(world.platform, 0x04D9, 0xA118);
    if (!app->InitInstance() || app->Window() == nullptr || app->Window()->Handle() == 0) {
      Fail(target, "the monitor did not start");
    }
    handle = app->Window()->Handle();
    world.windows.AdvanceTime(200);  // the first upload request
  }

  plat::PortablePlatform world;
  std::unique_ptr<CMonitorApp> app;
  plat::WindowHandle handle = 0;
};

}  // namespace fuzz

#endif  // TESTS_FUZZ_FUZZMONITOR_H_
