// How closely the real monitor keeps a macro's timing: key actions played
// into input_target and timed by the target's clock, 40 actions of 10 ms,
// 200 of 1 ms (40 actions played five times) and 800 of 10 ms (40 played 20
// times, 8 s), and what the monitor's CPU time over the playback comes to,
// as a share of one core. Each action's lateness counts against the
// player's own timeline (MacroLateness.h). The same keys are then played
// by macro_reference.exe, which makes only the input calls on the same
// timeline and wait: the floor the system leaves. BENCH_LOAD_THREADS=N
// keeps N threads of this process busy through the measured playbacks of
// the long macro (a loaded machine). The figures are printed; only missing
// or misordered keys fail.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "BenchFigures.h"
#include "Files.h"
#include "InputCodes.h"
#include "InputProfile.h"
#include "InputTarget.h"
#include "MacroLateness.h"
#include "MonitorTest.h"
#include "Processes.h"
#include "TargetMessages.h"

namespace e2e {
namespace {

using input::ExpectedMessage;
using input::InputTarget;
using input::kMacroButton;
using input::MacroAction;
using input::ProfileText;
using input::TargetMessage;

// A to T: key codes 0x04 to 0x17, their US-layout scan codes and virtual keys.
constexpr unsigned kLetterScanCodes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                         0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                         0x18, 0x19, 0x10, 0x13, 0x1F, 0x14};

struct MacroShape {
  const char* name;  // of the figures and the series file
  uint16_t delayMs;
  int passes;
  bool underLoad = false;  // with BENCH_LOAD_THREADS busy threads
};

// Threads that spin until the object goes: the load of a busy machine.
class BusyThreads {
 public:
  explicit BusyThreads(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        volatile unsigned long long spins = 0;
        while (!stop_) spins = spins + 1;
      });
    }
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

int LoadThreads() { return std::atoi(bench::Environment("BENCH_LOAD_THREADS").c_str()); }

bool IsKey(const TargetMessage& message) { return message.IsKey(); }

constexpr UINT kPlayReference = WM_APP + 2;  // macro_reference.exe's request
constexpr char kReferenceTitle[] = "macro reference";

// One measured playback: its keys as the target saw them and the player's
// CPU time over it.
struct Playback {
  std::vector<TargetMessage> keys;
  double cpuMs = 0;
};

// What the figures of one player are made of.
struct PlaybackFigures {
  double playedMs;
  double storedMs;
  bench::MacroLateness lateness;
  double cpuPercent;
};

PlaybackFigures FiguresOf(const Playback& playback, const MacroShape& shape) {
  std::vector<double> arrivalsMs;
  for (const TargetMessage& key : playback.keys) {
    arrivalsMs.push_back(static_cast<double>(key.us) / 1000.0);
  }
  PlaybackFigures figures;
  figures.lateness = bench::LatenessOnTimelines(arrivalsMs, shape.delayMs);
  const double firstDue = arrivalsMs.front() - figures.lateness.lateMs.front();
  figures.storedMs = static_cast<double>(shape.delayMs) * static_cast<double>(arrivalsMs.size());
  figures.playedMs = arrivalsMs.back() - firstDue + shape.delayMs;
  // The time from the request to the last key is a little longer than the
  // playback; the share is of the playback.
  figures.cpuPercent = 100 * playback.cpuMs / figures.playedMs;
  return figures;
}

class MacroBenchmark : public MonitorTest {
 protected:
  void Measure(const MacroShape& shape);

  // Asks `request` for the macro twice: the first playback warms up what
  // Wine does once per process (the first key a process sends takes tens
  // of ms to arrive); the second is measured. `seen` keys came before.
  Playback PlayTwice(const MacroShape& shape, const std::vector<ExpectedMessage>& expected,
                     size_t seen, const bench::CommandLineParts& player,
                     const std::function<bool()>& request);

  InputTarget* target_ = nullptr;
};

Playback MacroBenchmark::PlayTwice(const MacroShape& shape,
                                   const std::vector<ExpectedMessage>& expected, size_t seen,
                                   const bench::CommandLineParts& player,
                                   const std::function<bool()>& request) {
  Playback playback;
  const DWORD boundMs = 2 * shape.delayMs * static_cast<DWORD>(expected.size()) + 5000;
  EXPECT_TRUE(request());
  if (target_->WaitForMessages(seen + expected.size(), IsKey, boundMs).size() <
      seen + expected.size()) {
    ADD_FAILURE() << "the first playback did not arrive";
    return playback;
  }
  std::vector<TargetMessage> all;
  {
    BusyThreads load(shape.underLoad ? LoadThreads() : 0);
    const double cpuStart = bench::CpuMs(player);
    EXPECT_TRUE(request());
    // Reading the target's log while the keys come would compete with them
    // (under Wine each read goes through the server that delivers them).
    Sleep(shape.delayMs * static_cast<DWORD>(expected.size()));
    all = target_->WaitForMessages(seen + 2 * expected.size(), IsKey, boundMs);
    playback.cpuMs = bench::CpuMs(player) - cpuStart;
  }
  if (all.size() != seen + 2 * expected.size()) {
    ADD_FAILURE() << "the measured playback brought " << all.size() - seen - expected.size()
                  << " keys of " << expected.size();
    return playback;
  }
  playback.keys.assign(all.begin() + static_cast<long>(seen + expected.size()), all.end());
  EXPECT_TRUE(input::MessagesAre(playback.keys, expected));
  return playback;
}

void PrintFigures(const std::string& name, const char* player, const PlaybackFigures& figures) {
  const std::vector<double>& late = figures.lateness.lateMs;
  const double p99 = bench::Percentile(late, 0.99);
  const double worst = *std::max_element(late.begin(), late.end());
  const double ratio = figures.playedMs / figures.storedMs;
  char report[400];
  std::snprintf(report, sizeof report,
                "[ BENCHMARK ] macro %s, %s: %zu actions played in %.2f ms against %.0f ms "
                "stored, ratio %.4f; lateness 99th percentile %.2f ms, worst %.2f ms; %d stalls "
                "moved the timeline by %.2f ms; CPU %.2f %% of a core",
                name.c_str(), player, late.size(), figures.playedMs, figures.storedMs, ratio, p99,
                worst, figures.lateness.stalls, figures.lateness.stalledMs, figures.cpuPercent);
  std::cout << report << std::endl;
  const std::string prefix = "macro_" + name + (std::string(player) == "monitor" ? "" : "_reference");
  bench::PrintFigure(prefix + "_ratio", ratio);
  bench::PrintFigure(prefix + "_p99_ms", p99);
  bench::PrintFigure(prefix + "_worst_ms", worst);
  bench::PrintFigure(prefix + "_stalls", figures.lateness.stalls);
  bench::PrintFigure(prefix + "_stalled_ms", figures.lateness.stalledMs);
  bench::PrintFigure(prefix + "_cpu_percent", figures.cpuPercent);
}

void MacroBenchmark::Measure(const MacroShape& shape) {
  std::vector<MacroAction> actions;
  std::vector<ExpectedMessage> pass;
  for (unsigned i = 0; i < std::size(kLetterScanCodes); ++i) {
    const uint8_t code = static_cast<uint8_t>(input::kKeyA + i);
    actions.push_back({code, input::kPress, shape.delayMs});
    actions.push_back({code, input::kRelease, shape.delayMs});
    pass.push_back(input::KeyDown(0x41 + i, kLetterScanCodes[i]));
    pass.push_back(input::KeyUp(0x41 + i, kLetterScanCodes[i]));
  }
  std::vector<ExpectedMessage> expected;
  for (int p = 0; p < shape.passes; ++p) expected.insert(expected.end(), pass.begin(), pass.end());
  folder.WriteProfile(
      0, ProfileText()
             .Button(kMacroButton, input::MacroButton(kMacroButton, shape.passes, actions))
             .Text());
  folder.SetMousePresent(true);
  ASSERT_TRUE(bench::ReplaceMonitor(folder.File("monitor.exe")));
  ASSERT_NE(WaitForMonitorWindow(StartMonitor()), nullptr);
  InputTarget target(folder.File("input_target.log"), "");
  target_ = &target;
  std::string error;
  ASSERT_TRUE(target.WaitUntilReady(&error)) << error;
  ASSERT_TRUE(target.BringToFront());
  const POINT centre = target.Centre("keys");
  SetCursorPos(centre.x, centre.y);

  const Playback monitor =
      PlayTwice(shape, expected, 0, {folder.File("monitor.exe")}, [this] {
        return Vmousectl("event 0x4000 " + std::to_string(kMacroButton)) == 0;
      });
  ASSERT_FALSE(monitor.keys.empty());

  const std::string referenceArguments =
      std::to_string(shape.delayMs) + " " + std::to_string(shape.passes);
  ChildProcess reference(JoinPath(ProgramDirectory(), "macro_reference.exe"), referenceArguments,
                         folder.Path());
  ASSERT_TRUE(reference.Started());
  HWND referenceWindow = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    referenceWindow = FindWindowOfProcess(kReferenceTitle, reference.Id());
    return referenceWindow != nullptr;
  }));
  const Playback floor = PlayTwice(
      shape, expected, 2 * expected.size(), {"macro_reference.exe", referenceArguments}, [&] {
        return PostMessageA(referenceWindow, kPlayReference, 0, 0) != FALSE;
      });
  PostMessageA(referenceWindow, WM_CLOSE, 0, 0);
  if (!reference.WaitForExit(5000)) reference.Terminate();
  ASSERT_FALSE(floor.keys.empty());

  const std::string name = std::string(shape.name) + (shape.underLoad ? "_loaded" : "");
  const PlaybackFigures monitorFigures = FiguresOf(monitor, shape);
  const PlaybackFigures floorFigures = FiguresOf(floor, shape);
  PrintFigures(name, "monitor", monitorFigures);
  PrintFigures(name, "reference", floorFigures);
  const std::string label = bench::Environment("BENCH_LABEL");
  bench::WriteSeries("macro_" + name + "_" + (label.empty() ? "after" : label) + ".txt",
                     monitorFigures.lateness.lateMs);
  bench::WriteSeries("macro_" + name + "_reference_" + (label.empty() ? "after" : label) + ".txt",
                     floorFigures.lateness.lateMs);
}

TEST_F(MacroBenchmark, FortyActionsOf10ms) { Measure({"40x10ms", 10, 1}); }

TEST_F(MacroBenchmark, TwoHundredActionsOf1ms) { Measure({"200x1ms", 1, 5}); }

TEST_F(MacroBenchmark, EightHundredActionsOf10ms) { Measure({"800x10ms", 10, 20}); }

TEST_F(MacroBenchmark, EightHundredActionsOf10msUnderLoad) {
  if (LoadThreads() == 0) GTEST_SKIP() << "BENCH_LOAD_THREADS is not set";
  Measure({"800x10ms", 10, 20, true});
}

}  // namespace
}  // namespace e2e
