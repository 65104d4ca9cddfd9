// How closely the real monitor keeps a macro's timing: key actions played
// into input_target and timed by the target's clock, 40 actions of 10 ms,
// 200 of 1 ms (40 actions played five times) and 800 of 10 ms (40 played 20
// times, 8 s), and what the monitor's CPU time over the playback comes to,
// as a share of one core. The macro's start is not seen by the target, so
// the time origin is the one that makes the least late action exactly on
// time; each action's lateness counts from it. BENCH_LOAD_THREADS=N keeps N
// threads of this process busy through the measured playback of the long
// macro (a loaded machine). The figures are printed; only missing or
// misordered keys fail.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "BenchFigures.h"
#include "InputProfile.h"
#include "InputTarget.h"
#include "MonitorTest.h"
#include "TargetMessages.h"

namespace e2e {
namespace {

using input::ExpectedMessage;
using input::InputTarget;
using input::MacroAction;
using input::ProfileText;
using input::TargetMessage;

constexpr int kMacroButton = 3;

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

class MacroBenchmark : public MonitorTest {
 protected:
  void Measure(const MacroShape& shape);
};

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
  std::string error;
  ASSERT_TRUE(target.WaitUntilReady(&error)) << error;
  ASSERT_TRUE(target.BringToFront());
  const POINT centre = target.Centre("keys");
  SetCursorPos(centre.x, centre.y);

  // The first playback warms up what Wine does once per process (the first
  // key of a process takes tens of ms to arrive); the second is measured.
  ASSERT_EQ(Vmousectl("event 0x4000 " + std::to_string(kMacroButton)), 0u);
  const DWORD boundMs = 2 * shape.delayMs * static_cast<DWORD>(expected.size()) + 5000;
  ASSERT_EQ(target.WaitForMessages(expected.size(), IsKey, boundMs).size(), expected.size());
  const bench::CommandLineParts monitorLine = {folder.File("monitor.exe")};
  std::vector<TargetMessage> both;
  double cpuMs;
  {
    BusyThreads load(shape.underLoad ? LoadThreads() : 0);
    const double cpuStart = bench::CpuMs(monitorLine);
    ASSERT_EQ(Vmousectl("event 0x4000 " + std::to_string(kMacroButton)), 0u);
    both = target.WaitForMessages(2 * expected.size(), IsKey, boundMs);
    cpuMs = bench::CpuMs(monitorLine) - cpuStart;
  }
  ASSERT_EQ(both.size(), 2 * expected.size());
  const std::vector<TargetMessage> keys(both.begin() + static_cast<long>(expected.size()),
                                        both.end());
  ASSERT_TRUE(input::MessagesAre(keys, expected));

  std::vector<double> storedMs;
  double stored = 0;
  double origin = 1e300;
  for (size_t i = 0; i < keys.size(); ++i) {
    storedMs.push_back(stored);
    origin = std::min(origin, static_cast<double>(keys[i].us) / 1000.0 - stored);
    stored += shape.delayMs;
  }
  std::vector<double> lateness;
  for (size_t i = 0; i < keys.size(); ++i) {
    lateness.push_back(static_cast<double>(keys[i].us) / 1000.0 - origin - storedMs[i]);
  }
  const double playedMs = static_cast<double>(keys.back().us) / 1000.0 - origin + shape.delayMs;
  const double ratio = playedMs / stored;
  const double p99 = bench::Percentile(lateness, 0.99);
  const double worst = *std::max_element(lateness.begin(), lateness.end());
  // The time from the button event to the last key is a little longer than
  // the playback; the share is of that time.
  const double cpuPercent = 100 * cpuMs / playedMs;
  char report[400];
  std::snprintf(report, sizeof report,
                "[ BENCHMARK ] macro %s%s: %zu actions played in %.2f ms against %.0f ms stored, "
                "ratio %.4f; lateness 99th percentile %.2f ms, worst %.2f ms; monitor CPU "
                "%.1f ms, %.2f %% of a core",
                shape.name, shape.underLoad ? " under load" : "", keys.size(), playedMs, stored,
                ratio, p99, worst, cpuMs, cpuPercent);
  std::cout << report << std::endl;
  const std::string name = std::string("macro_") + shape.name + (shape.underLoad ? "_loaded" : "");
  bench::PrintFigure(name + "_ratio", ratio);
  bench::PrintFigure(name + "_p99_ms", p99);
  bench::PrintFigure(name + "_worst_ms", worst);
  bench::PrintFigure(name + "_cpu_percent", cpuPercent);
  const std::string label = bench::Environment("BENCH_LABEL");
  bench::WriteSeries(name + "_" + (label.empty() ? "after" : label) + ".txt", lateness);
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
