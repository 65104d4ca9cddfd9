// The driver's fault modes (vmousectl fault ...) around the uploads that
// arrivals start: every write failing, slow writes, a write that hangs until
// the mode is cleared, and a write that hangs while the monitor is closed.
// The monitor must keep running and answering, the upload after a failing
// one must be complete, one over slow or released writes must be complete
// and exact, and WM_CLOSE must end the monitor within 20 s past a hung write,
// the driver library closed in its order.
#include "LogTail.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "Soak.h"
#include "UploadCheck.h"
#include "VirtualMouseControl.h"

namespace soak {
namespace {

using e2e::DriverCall;

constexpr DWORD kCloseBoundMs = 20000;
constexpr DWORD kUploadBoundMs = 30000;

enum class Fault { Fail, Delay, HangReleased, HangClosed };

class DriverFaults : public e2e::MonitorTest {
 protected:
  void Launch() {
    monitor_ = &StartMonitor();
    window_ = WaitForMonitorWindow(*monitor_);
  }

  bool Control(const std::string& command) { return SendToVirtualMouse(folder.Path(), command); }

  // The writes logged since `from`, once there are `count` of them (fewer
  // after the bound).
  std::vector<DriverCall> WaitForWrites(LogTail& log, std::size_t from, std::size_t count,
                                        DWORD boundMs = kUploadBoundMs) {
    std::vector<DriverCall> writes;
    e2e::WaitFor(
        [&] {
          log.Read();
          writes.clear();
          const int start = log.Find(IsUploadStart, from);
          for (std::size_t i = start < 0 ? log.Calls().size() : start; i < log.Calls().size();
               ++i) {
            if (log.Calls()[i].IsWrite()) writes.push_back(log.Calls()[i]);
          }
          return writes.size() >= count;
        },
        boundMs, 50);
    return writes;
  }

  bool MonitorAnswers() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, e2e::kBoundMs, &result) != 0;
  }

  // Unplugs the mouse and waits until the removal handler has run.
  bool Unplug() {
    return Control("remove") &&
           e2e::WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; });
  }

  e2e::ChildProcess* monitor_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(DriverFaults, Soak) {
  const Budget budget(0.9);
  Random random("driver-faults");
  Faults faults;
  folder.SetMousePresent(false);
  Launch();
  ASSERT_NE(window_, nullptr);
  e2e::Bytes block;
  std::string error;
  ASSERT_TRUE(e2e::ReadSharedSection(&block, &error)) << error;
  const ExpectedWrites expected(e2e::ExpectedUpload(block, true));
  LogTail log(folder.File("vmouse.log"));

  long long counts[4] = {};
  long long hungWrites = 0, hangsTooLate = 0, closedMs = 0;
  std::size_t cycle = 0;
  for (; !budget.Over() && monitor_->Running(); ++cycle) {
    log.Read();
    log.Forget(log.Calls().size());
    const Fault fault = static_cast<Fault>(random.Between(0, 3));
    ++counts[static_cast<int>(fault)];
    if (fault == Fault::Fail) {
      Control("fault fail");
    } else if (fault == Fault::Delay) {
      Control("fault delay " + std::to_string(random.Between(1, 60)));
    }
    Control("arrive");
    if (fault == Fault::Fail) {
      // Every write fails and the monitor does not look: the whole stream is
      // tried, and the next arrival (any other mode) must upload everything.
      const std::vector<DriverCall> writes = WaitForWrites(log, 0, expected.Count());
      std::size_t failed = 0;
      for (const DriverCall& write : writes) failed += write.failed ? 1 : 0;
      if (writes.size() != expected.Count() || failed != writes.size()) {
        faults.Add(cycle, "with failing writes " + std::to_string(writes.size()) + " tried, " +
                              std::to_string(failed) + " failed, of " +
                              std::to_string(expected.Count()));
      }
      Control("fault none");
    } else if (fault == Fault::Delay) {
      const std::string difference =
          expected.Difference(WaitForWrites(log, 0, expected.Count(), kUploadBoundMs * 2));
      Control("fault none");
      const std::vector<DriverCall> writes = WaitForWrites(log, 0, expected.Count(), 0);
      if (writes.size() != expected.Count() || !difference.empty()) {
        faults.Add(cycle,
                   "over slow writes: " + std::to_string(writes.size()) + " writes " + difference);
      }
    } else {
      // The hang begins at a random write of the upload.
      WaitForWrites(
          log, 0,
          static_cast<std::size_t>(random.Between(1, static_cast<int>(expected.Count()) - 1)));
      Control("fault hang");
      bool hung = false, ended = false;
      e2e::WaitFor([&] {
        log.Read();
        hung = log.Find([](const DriverCall& call) { return call.name == "Hang"; }) >= 0;
        ended = WaitForWrites(log, 0, expected.Count(), 0).size() >= expected.Count();
        return hung || ended;
      });
      if (!hung) {
        // The upload may end before the controller has set the mode.
        if (ended) {
          ++hangsTooLate;
        } else {
          faults.Add(cycle, "no write hung, and the upload did not end");
        }
        Control("fault none");
        if (!Unplug()) faults.Add(cycle, "the removal was not handled");
        continue;
      }
      ++hungWrites;
      if (!MonitorAnswers()) faults.Add(cycle, "the monitor does not answer while a write hangs");
      if (fault == Fault::HangReleased) {
        Sleep(static_cast<DWORD>(random.Between(0, 2000)));
        Control("fault none");
        const std::vector<DriverCall> writes = WaitForWrites(log, 0, expected.Count());
        const std::string difference = expected.Difference(writes);
        if (writes.size() != expected.Count() || !difference.empty()) {
          faults.Add(cycle, "after a released hang: " + std::to_string(writes.size()) + " writes " +
                                difference);
        }
      } else {
        const ULONGLONG closing = GetTickCount64();
        PostMessageA(window_, WM_CLOSE, 0, 0);
        if (!monitor_->WaitForExit(kCloseBoundMs)) {
          faults.Add(cycle, "WM_CLOSE did not end the monitor within 20 s past a hung write");
          monitor_->Terminate();
        }
        closedMs =
            std::max<long long>(closedMs, static_cast<long long>(GetTickCount64() - closing));
        // The library, one of whose calls never returned, is not called again.
        log.Read();
        const int hang = log.Find([](const DriverCall& c) { return c.name == "Hang"; });
        const int closedAfter = hang < 0 ? -1
                                         : log.Find(
                                               [](const DriverCall& c) {
                                                 return c.name == "Close_FeatureDevice" ||
                                                        c.name == "Close_ReportDevice" ||
                                                        c.name == "Close_DevMonitor";
                                               },
                                               static_cast<std::size_t>(hang));
        if (closedAfter >= 0) faults.Add(cycle, "the driver library was called after a hung write");
        folder.SetMousePresent(false);
        Launch();
        if (window_ == nullptr) {
          faults.Add(cycle, "the monitor did not start again");
          break;
        }
        continue;
      }
    }
    if (!MonitorAnswers()) faults.Add(cycle, "the monitor does not answer");
    if (!Unplug()) faults.Add(cycle, "the removal was not handled");
  }
  if (!monitor_->Running()) faults.Add(cycle, "the monitor died");

  FigureLine("driver-faults")
      .Add("cycles", static_cast<long long>(cycle))
      .Add("failing", counts[0])
      .Add("slow", counts[1])
      .Add("hung and released", counts[2])
      .Add("hung and closed", counts[3])
      .Add("writes hung", hungWrites)
      .Add("hangs set after the upload's end", hangsTooLate)
      .Add("most ms from WM_CLOSE to the end past a hung write", closedMs)
      .Add("faults", static_cast<long long>(faults.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
