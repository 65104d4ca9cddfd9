// The customizer killed while it holds the shared block's lock, in half the
// cycles while the monitor waits for that lock (a 1224 posted just before).
// After each kill the monitor must answer at once, must not keep the lock,
// and must answer the next customizer's 1224 with 1256.
#include <memory>

#include "CustomizerStandIn.h"
#include "MonitorTest.h"
#include "Notices.h"
#include "SharedSection.h"
#include "Soak.h"

namespace soak {
namespace {

constexpr DWORD kAnswerBoundMs = 10000;  // past the upload that 1224 starts

class CustomizerKill : public e2e::MonitorTest {
 protected:
  bool MonitorAnswers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, e2e::kBoundMs, &result) != 0;
  }

  std::size_t ApplyDoneCount() const {
    return folder.LogOf(e2e::kCustomizer).Messages(e2e::kApplyDone).size();
  }
};

TEST_F(CustomizerKill, Soak) {
  const Budget budget(0.3);
  Random random("customizer-kill");
  Faults faults;
  folder.SetMousePresent(true);
  e2e::ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  e2e::Bytes block;
  std::string error;
  ASSERT_TRUE(e2e::ReadSharedSection(&block, &error)) << error;
  // What each customizer writes back with its 1224: the block's first four
  // bytes as they are, so that the block stays the same.
  const e2e::Bytes currentProfile(block.begin(), block.begin() + 4);

  long long whileWaiting = 0, answered = 0;
  auto holder = std::make_unique<e2e::CustomizerStandIn>(folder);
  ASSERT_TRUE(holder->Start());
  std::size_t cycle = 0;
  for (; !budget.Over() && monitor.Running(); ++cycle) {
    if (!holder->HoldLock()) faults.Add(cycle, "the customizer could not take the lock");
    if (random.Chance(0.5)) {
      PostMessageA(window, e2e::kApplyAllSettings, 0, 0);
      ++whileWaiting;
    }
    Sleep(static_cast<DWORD>(random.Between(0, 300)));
    holder->Process().Terminate();
    if (!holder->Process().WaitForExit(e2e::kBoundMs)) faults.Add(cycle, "the kill did not end it");
    if (!MonitorAnswers(window)) faults.Add(cycle, "the monitor hangs after the kill");

    auto asker = std::make_unique<e2e::CustomizerStandIn>(folder);
    if (!asker->Start()) {
      faults.Add(cycle, "the next customizer did not start");
      break;
    }
    const std::size_t before = ApplyDoneCount();
    if (!asker->WriteBytes(0, currentProfile, e2e::kApplyAllSettings)) {
      faults.Add(cycle, "the next customizer could not write the block under the lock");
    } else if (e2e::WaitFor([&] { return ApplyDoneCount() > before; }, kAnswerBoundMs, 50)) {
      ++answered;
    } else {
      faults.Add(cycle, "its 1224 was not answered with 1256");
    }
    if (e2e::ProbeSharedMutex(2000) != WAIT_OBJECT_0)
      faults.Add(cycle, "the monitor kept the lock");
    holder = std::move(asker);
  }
  if (!monitor.Running()) faults.Add(cycle, "the monitor died");
  e2e::Bytes after;
  ASSERT_TRUE(e2e::ReadSharedSection(&after, &error)) << error;
  if (after != block) faults.Add(cycle, "the block changed");

  FigureLine("customizer-kill")
      .Add("kills", static_cast<long long>(cycle))
      .Add("while the monitor waited for the lock", whileWaiting)
      .Add("later 1224 answered with 1256", answered)
      .Add("faults", static_cast<long long>(faults.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
