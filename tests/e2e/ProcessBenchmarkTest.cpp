// The figures of the monitor as a process, each against a minimal program
// built for the purpose (bench_reference.exe) in the same run: the CPI event
// to the OSD notice against a program that makes the same calls (and against
// a bare answer), private memory against a program that loads the same
// libraries and makes the same tray icon and threads, idle CPU against a program that takes the
// same process snapshot every 2 s, and start to the hidden window against a
// program that only makes one. Figures are printed, never checked.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "Files.h"
#include "MemoryBreakdown.h"
#include "Names.h"
#include "Processes.h"
#include "RunningMonitorTest.h"
#include "Wait.h"

namespace e2e {
namespace {

constexpr int kNoticeRounds = 60;
constexpr DWORD kNoticeSpacingMs = 3;
constexpr int kStartRounds = 15;
constexpr DWORD kUploadBoundMs = 20000;
constexpr char kEchoTitle[] = "bench reference echo";
constexpr char kNoticeTitle[] = "bench reference notice";
constexpr char kWindowTitle[] = "bench reference window";
constexpr char kCpiNoticeProfile[] =
    "[Setting]\r\nCpiStep=0\r\nCpiLevel_X0=9\r\nCpiLevel_X1=11\r\nCpiLevel_X2=20\r\n";

std::string ReferenceProgram() { return JoinPath(ProgramDirectory(), "bench_reference.exe"); }

// A reference program in the folder, once its window exists; null otherwise.
std::unique_ptr<ChildProcess> StartReference(const std::string& arguments, const char* title,
                                             const std::string& folder) {
  auto reference = std::make_unique<ChildProcess>(ReferenceProgram(), arguments, folder);
  if (!reference->Started()) return nullptr;
  if (!WaitFor([&] { return FindWindowOfProcess(title, reference->Id()) != nullptr; })) {
    return nullptr;
  }
  return reference;
}

// Ends the process when the benchmark is over, however it ends.
struct EndOnExit {
  ChildProcess& process;
  ~EndOnExit() {
    if (process.Running()) process.Terminate();
  }
};

void EndReference(ChildProcess& reference, const char* title) {
  HWND window = FindWindowOfProcess(title, reference.Id());
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  if (!reference.WaitForExit(5000)) reference.Terminate();
}

void PrintRatio(const char* figure, const char* what, double monitor, double reference,
                const char* unit) {
  std::printf("[ BENCHMARK ] %s: monitor %.3f %s, reference %.3f %s, ratio %.3f\n", what, monitor,
              unit, reference, unit, reference > 0 ? monitor / reference : 0.0);
  bench::PrintFigure(std::string(figure) + "_monitor", monitor);
  bench::PrintFigure(std::string(figure) + "_reference", reference);
  if (reference > 0) bench::PrintFigure(std::string(figure) + "_ratio", monitor / reference);
}

class ProcessBenchmark : public RunningMonitorTest {
 protected:
  // The monitor is at rest once its start-up upload has ended with the
  // command that names the active profile.
  bool WaitForStartUpUpload() {
    return WaitForCommand(ActiveProfileCommand(0), 0, kUploadBoundMs) >= 0;
  }

  // Posts 1325 for a CPI level change to the window; the microseconds until
  // the probe saw the notice that followed, the notice's count-th.
  double NoticeLatencyUs(const OsdProbeWindow& probe, HWND window, int level, std::size_t count) {
    const double posted = bench::NowUs();
    PostMessageA(window, kDeviceEventMessage, 0x0700, level);
    const std::vector<OsdProbeWindow::Notice> notices =
        WaitForNotices(probe, kOsdNotice, kTextNotice, count, kBoundMs);
    if (notices.size() < count) return -1;
    return std::stod(notices[count - 1].snapshot) - posted;
  }
};

// The time each call the event's handling must make takes by itself in this
// process, the median of many: the profile of the path. The rounds are
// spaced as the events come (a write right after another costs less).
void ProfileNoticeCalls(const std::string& configCopy) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "bench_profile_mutex");
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 42796,
                                      "bench_profile_section");
  void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 42796);
  std::vector<unsigned char> block(42796, 0x5A);
  struct Step {
    const char* name;
    std::vector<double> us;
  };
  Step steps[] = {{"find_windows", {}}, {"shared_block_copy", {}}, {"trace_line", {}},
                  {"format_text", {}},  {"config_write", {}},      {"post", {}}};
  HWND osd = FindWindowA(nullptr, kOsdProgram.title);
  for (int round = 0; round < kNoticeRounds; ++round) {
    Sleep(kNoticeSpacingMs);
    double start = bench::NowUs();
    FindWindowA(nullptr, kCustomizer.title);
    FindWindowA(nullptr, kOsdProgram.title);
    double now = bench::NowUs();
    steps[0].us.push_back(now - start);
    start = now;
    WaitForSingleObject(mutex, INFINITE);
    if (view != nullptr) std::memcpy(view, block.data(), block.size());
    ReleaseMutex(mutex);
    now = bench::NowUs();
    steps[1].us.push_back(now - start);
    start = now;
    OutputDebugStringA("Show OSD 65636\n");
    now = bench::NowUs();
    steps[2].us.push_back(now - start);
    start = now;
    char text[32];
    std::snprintf(text, sizeof text, "CPI: %lld", 810LL + round);
    now = bench::NowUs();
    steps[3].us.push_back(now - start);
    start = now;
    WritePrivateProfileStringA("OSDData", "Message", text, configCopy.c_str());
    now = bench::NowUs();
    steps[4].us.push_back(now - start);
    start = now;
    PostMessageA(osd, WM_NULL, 0, 0);
    now = bench::NowUs();
    steps[5].us.push_back(now - start);
  }
  for (const Step& step : steps) {
    std::printf("[ BENCHMARK ] notice path, %s: median %.1f us\n", step.name,
                bench::Median(step.us));
    bench::PrintFigure(std::string("notice_step_") + step.name + "_us", bench::Median(step.us));
  }
  if (view != nullptr) UnmapViewOfFile(view);
  CloseHandle(section);
  CloseHandle(mutex);
}

TEST_F(ProcessBenchmark, CpiEventToOsdNotice) {
  OsdSettings osd;
  osd.showCpi = 1;
  WriteConfigWithOsd(osd);
  folder.WriteProfile(0, kCpiNoticeProfile);
  // The probe's snapshot is the arrival time.
  std::unique_ptr<OsdProbeWindow> probe =
      ReplaceOsdProgram([] { return std::to_string(bench::NowUs()); });
  ASSERT_TRUE(probe->Created());
  HWND monitor = LaunchMonitor(true);
  ASSERT_NE(monitor, nullptr);
  std::unique_ptr<ChildProcess> echo =
      StartReference(std::string("echo \"") + kEchoTitle + "\"", kEchoTitle, folder.Path());
  ASSERT_NE(echo, nullptr);
  const EndOnExit endEcho{*echo};
  HWND echoWindow = FindWindowOfProcess(kEchoTitle, echo->Id());
  // The same handling's calls, with a config.ini of its own in the same folder.
  const std::string referenceConfig = folder.File("reference_config.ini");
  ASSERT_TRUE(CopyFileA(folder.File("config.ini").c_str(), referenceConfig.c_str(), FALSE));
  std::unique_ptr<ChildProcess> notice = StartReference(
      std::string("notice \"") + kNoticeTitle + "\" \"" + referenceConfig + "\"", kNoticeTitle,
      folder.Path());
  ASSERT_NE(notice, nullptr);
  const EndOnExit endNotice{*notice};
  HWND noticeWindow = FindWindowOfProcess(kNoticeTitle, notice->Id());
  ASSERT_TRUE(WaitForStartUpUpload());

  // Taken in turns, so that all three see the same load.
  std::vector<double> monitorUs;
  std::vector<double> referenceUs;
  std::vector<double> bareUs;
  std::size_t count = 0;
  for (int round = 0; round < kNoticeRounds; ++round) {
    const int level = 1 + round % 3;
    const double m = NoticeLatencyUs(*probe, monitor, level, ++count);
    const double r = NoticeLatencyUs(*probe, noticeWindow, level, ++count);
    const double b = NoticeLatencyUs(*probe, echoWindow, 1, ++count);
    ASSERT_GE(m, 0) << "no notice from the monitor";
    ASSERT_GE(r, 0) << "no notice from the reference";
    ASSERT_GE(b, 0) << "no notice from the bare answer";
    monitorUs.push_back(m);
    referenceUs.push_back(r);
    bareUs.push_back(b);
  }
  bench::WriteSeries("notice_monitor_us.txt", monitorUs);
  bench::WriteSeries("notice_reference_us.txt", referenceUs);
  PrintRatio("notice_median_ms", "CPI event to OSD notice against the same calls, median",
             bench::Median(monitorUs) / 1000, bench::Median(referenceUs) / 1000, "ms");
  PrintRatio("notice_p90_ms", "CPI event to OSD notice against the same calls, 90th percentile",
             bench::Percentile(monitorUs, 0.9) / 1000, bench::Percentile(referenceUs, 0.9) / 1000,
             "ms");
  PrintRatio("notice_bare_median_ms", "CPI event to OSD notice against a bare post, median",
             bench::Median(monitorUs) / 1000, bench::Median(bareUs) / 1000, "ms");
  EndReference(*notice, kNoticeTitle);
  EndReference(*echo, kEchoTitle);

  const std::string copy = folder.File("profile_config.ini");
  ASSERT_TRUE(CopyFileA(folder.File("config.ini").c_str(), copy.c_str(), FALSE));
  ProfileNoticeCalls(copy);
}

// Every module the process has loaded, its own image left out.
std::vector<std::string> LoadedLibraries(DWORD processId) {
  std::vector<std::string> paths;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return paths;
  MODULEENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
    if (_stricmp(entry.szModule, "monitor.exe") != 0) paths.push_back(entry.szExePath);
  }
  CloseHandle(snapshot);
  return paths;
}

// Committed memory by kind, in MB: private (heap, stacks, static data
// written to) and the images' copy-on-write pages.
void PrintCommitted(const char* who, DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return;
  double privateMb = 0;
  double imageWritableMb = 0;
  MEMORY_BASIC_INFORMATION info;
  for (char* address = nullptr; VirtualQueryEx(process, address, &info, sizeof info) == sizeof info;
       address = static_cast<char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State != MEM_COMMIT) continue;
    const double mb = static_cast<double>(info.RegionSize) / (1024.0 * 1024.0);
    if (info.Type == MEM_PRIVATE) privateMb += mb;
    const DWORD writable =
        PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (info.Type == MEM_IMAGE && (info.Protect & writable) != 0) imageWritableMb += mb;
  }
  CloseHandle(process);
  std::printf(
      "[ BENCHMARK ] committed, %s: private regions %.2f MB, writable image pages %.2f MB\n", who,
      privateMb, imageWritableMb);
  bench::PrintFigure(std::string("memory_private_regions_") + who + "_mb", privateMb);
  bench::PrintFigure(std::string("memory_image_writable_") + who + "_mb", imageWritableMb);
}

// The private resident memory of the process by kind, in MB; returned too.
bench::MemoryKinds PrintMemoryKinds(const char* who, DWORD processId,
                                    const bench::CommandLineParts& line) {
  const bench::MemoryKinds kinds =
      bench::PrivateMemoryByKind(processId, bench::ProcFile(line, "smaps"));
  std::printf(
      "[ BENCHMARK ] private resident memory, %s: stacks of %d threads %.2f MB, own image %.2f "
      "MB, libraries %.2f MB, Windows allocations %.2f MB, Wine's heap %.2f MB, other %.2f MB\n",
      who, kinds.threads, kinds.threadStacks, kinds.ownImage, kinds.libraryImages,
      kinds.windowsAllocations, kinds.wineHeap, kinds.other);
  const std::string suffix = std::string("_") + who;
  bench::PrintFigure("memory_threads" + suffix, kinds.threads);
  bench::PrintFigure("memory_stacks_mb" + suffix, kinds.threadStacks);
  bench::PrintFigure("memory_own_image_mb" + suffix, kinds.ownImage);
  bench::PrintFigure("memory_libraries_mb" + suffix, kinds.libraryImages);
  bench::PrintFigure("memory_windows_allocations_mb" + suffix, kinds.windowsAllocations);
  bench::PrintFigure("memory_wine_heap_mb" + suffix, kinds.wineHeap);
  bench::PrintFigure("memory_other_mb" + suffix, kinds.other);
  return kinds;
}

TEST_F(ProcessBenchmark, PrivateMemoryAgainstTheSameLibraries) {
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  ASSERT_TRUE(WaitForStartUpUpload());
  const std::vector<std::string> libraries = LoadedLibraries(monitor.Id());
  ASSERT_FALSE(libraries.empty());
  const std::string list = folder.File("libraries.txt");
  FILE* out = std::fopen(list.c_str(), "w");
  ASSERT_NE(out, nullptr);
  for (const std::string& path : libraries) std::fprintf(out, "%s\n", path.c_str());
  std::fclose(out);
  std::unique_ptr<ChildProcess> reference =
      StartReference("libraries \"" + list + "\"", "bench reference libraries", folder.Path());
  ASSERT_NE(reference, nullptr);  // titled once its icon and threads are made
  const EndOnExit endReference{*reference};
  std::printf("[ BENCHMARK ] the monitor has %zu libraries loaded\n", libraries.size());
  const bench::CommandLineParts monitorLine = {folder.File("monitor.exe")};
  const bench::CommandLineParts referenceLine = {"bench_reference.exe", "libraries"};
  PrintRatio("memory_private_mb", "private resident memory", bench::ResidentPrivateMb(monitorLine),
             bench::ResidentPrivateMb(referenceLine), "MB");
  const bench::MemoryKinds monitorKinds = PrintMemoryKinds("monitor", monitor.Id(), monitorLine);
  const bench::MemoryKinds referenceKinds =
      PrintMemoryKinds("reference", reference->Id(), referenceLine);
  // Under Wine a thread's stack is resident whether used or not unless the
  // program resets it, as the monitor does; on Windows the unused pages are
  // never committed. Without the stacks the figure holds for both.
  PrintRatio("memory_private_without_stacks_mb", "private resident memory without thread stacks",
             monitorKinds.Total() - monitorKinds.threadStacks,
             referenceKinds.Total() - referenceKinds.threadStacks, "MB");
  PrintCommitted("monitor", monitor.Id());
  PrintCommitted("reference", reference->Id());
  EndReference(*reference, "bench reference libraries");
}

TEST_F(ProcessBenchmark, IdleCpuAgainstTheSameProcessCheck) {
  const std::string seconds = bench::Environment("BENCH_IDLE_SECONDS");
  const DWORD intervalMs = (seconds.empty() ? 60 : std::stoul(seconds)) * 1000;
  // A window in front, so that both checks find a process to look up.
  ChildProcess front(JoinPath(ProgramDirectory(), "foreground_app.exe"), "", folder.Path());
  ASSERT_TRUE(front.Started());
  const EndOnExit endFront{front};
  ASSERT_TRUE(WaitFor([&] {
    DWORD processId = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &processId);
    return processId == front.Id();
  }));
  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  std::unique_ptr<ChildProcess> reference =
      StartReference("check", "bench reference check", folder.Path());
  ASSERT_NE(reference, nullptr);
  const EndOnExit endReference{*reference};
  ASSERT_TRUE(WaitForStartUpUpload());
  const bench::CommandLineParts monitorLine = {folder.File("monitor.exe")};
  const bench::CommandLineParts referenceLine = {"bench_reference.exe", "check"};
  const double monitorStart = bench::CpuMs(monitorLine);
  const double referenceStart = bench::CpuMs(referenceLine);
  Sleep(intervalMs);  // the interval measured
  const double monitorMs = bench::CpuMs(monitorLine) - monitorStart;
  const double referenceMs = bench::CpuMs(referenceLine) - referenceStart;
  std::printf("[ BENCHMARK ] over %lu s\n", static_cast<unsigned long>(intervalMs / 1000));
  PrintRatio("idle_cpu_ms", "idle CPU time", monitorMs, referenceMs, "ms");
  EndReference(*reference, "bench reference check");
}

TEST_F(ProcessBenchmark, StartToTheHiddenWindow) {
  folder.SetMousePresent(true);
  std::vector<double> monitorMs;
  std::vector<double> referenceMs;
  const auto timeMonitor = [&] {
    const double start = bench::NowUs();
    ChildProcess& monitor = StartMonitor();
    ASSERT_TRUE(WaitFor([&] { return FindWindowOfProcess(kMonitorTitle, monitor.Id()) != nullptr; },
                        kBoundMs, 1));
    monitorMs.push_back((bench::NowUs() - start) / 1000);
    ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
    ASSERT_TRUE(CloseMonitor(monitor));
  };
  const auto timeReference = [&] {
    const double start = bench::NowUs();
    ChildProcess reference(ReferenceProgram(), std::string("window \"") + kWindowTitle + "\"",
                           folder.Path());
    const EndOnExit endReference{reference};
    ASSERT_TRUE(WaitFor(
        [&] { return FindWindowOfProcess(kWindowTitle, reference.Id()) != nullptr; }, kBoundMs, 1));
    referenceMs.push_back((bench::NowUs() - start) / 1000);
    EndReference(reference, kWindowTitle);
  };
  // In turns, each first every other round, so that neither gains from
  // starting right after the other.
  for (int round = 0; round < kStartRounds; ++round) {
    if (round % 2 == 0) {
      timeMonitor();
      timeReference();
    } else {
      timeReference();
      timeMonitor();
    }
    if (HasFatalFailure()) return;
  }
  bench::WriteSeries("start_monitor_ms.txt", monitorMs);
  bench::WriteSeries("start_reference_ms.txt", referenceMs);
  PrintRatio("start_ms", "start to the hidden window, median", bench::Median(monitorMs),
             bench::Median(referenceMs), "ms");
}

}  // namespace
}  // namespace e2e
