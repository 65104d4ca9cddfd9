// Removal and arrival of the mouse at random moments around the uploads that
// arrivals start. Every upload must be the documented stream byte for byte;
// one that no removal cut short must be complete; one that a removal cut
// short must end at a stop check, and at the first one after the removal
// closed the devices (its writes after the close are refused by the mouse).
#include "LogTail.h"
#include "MonitorTest.h"
#include "SharedSection.h"
#include "Soak.h"
#include "UploadCheck.h"
#include "VirtualMouseControl.h"

namespace soak {
namespace {

using e2e::DriverCall;

class RemovalArrival : public e2e::MonitorTest {
 protected:
  struct Counts {
    long long uploads = 0, complete = 0, interrupted = 0, writes = 0, refused = 0;
    long long stoppedAtFirstCheck = 0, stoppedAtSecondCheck = 0;
  };

  // Checks every upload in the log whose end is known: those followed by
  // another upload, and with `all` the last one too. Forgets what it checked.
  void CheckUploads(LogTail& log, const ExpectedWrites& expected, bool all, std::size_t cycle) {
    const std::vector<DriverCall>& calls = log.Calls();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (IsUploadStart(calls[i])) starts.push_back(i);
    }
    if (!all && starts.size() < 2) return;
    const std::size_t checked = all ? starts.size() : starts.size() - 1;
    for (std::size_t u = 0; u < checked; ++u) {
      const std::size_t end = u + 1 < starts.size() ? starts[u + 1] : calls.size();
      CheckUpload(calls, starts[u], end, expected, cycle);
    }
    if (checked == 0) return;
    // Keep the arrival that the first unchecked upload follows.
    std::size_t keep = checked < starts.size() ? starts[checked] : calls.size();
    while (keep > 0 && !IsInjected(calls[keep - 1], "arrive")) --keep;
    const std::size_t dropped = keep > 0 ? keep - 1 : 0;
    log.Forget(dropped);
    lastRemoval_ = lastRemoval_ > dropped ? lastRemoval_ - dropped : 0;
  }

  void CheckUpload(const std::vector<DriverCall>& calls, std::size_t start, std::size_t end,
                   const ExpectedWrites& expected, std::size_t cycle) {
    ++counts_.uploads;
    std::size_t arrived = start;
    while (arrived > 0 && !IsInjected(calls[arrived], "arrive")) --arrived;
    std::size_t removed = arrived;
    while (removed < end && !IsInjected(calls[removed], "remove")) ++removed;
    std::size_t closed = removed;
    while (closed < calls.size() && calls[closed].name != "Close_ReportDevice") ++closed;

    std::vector<DriverCall> writes;
    std::size_t writesBeforeClose = 0;
    for (std::size_t i = start; i < end; ++i) {
      if (!calls[i].IsWrite()) continue;
      writes.push_back(calls[i]);
      if (i < closed) ++writesBeforeClose;
      if (calls[i].refused) ++counts_.refused;
      if (calls[i].refused && i < removed) {
        faults_.Add(cycle, "a write refused while the mouse was there: " + calls[i].line);
      }
    }
    counts_.writes += static_cast<long long>(writes.size());
    const std::string difference = expected.Difference(writes);
    if (!difference.empty()) faults_.Add(cycle, "upload not the stream: " + difference);
    const bool complete = writes.size() == expected.Count();
    if (removed == end) {
      // No removal came while it ran.
      if (complete) {
        ++counts_.complete;
      } else {
        faults_.Add(cycle, "an upload that no removal cut short ended after " +
                               std::to_string(writes.size()) + " of " +
                               std::to_string(expected.Count()) + " writes");
      }
      return;
    }
    // A removal came: the upload ends at the first stop check after the
    // removal closed the devices (or the second, when the check came between
    // the close and the stop request), unless the stream ended first.
    if (!expected.IsStopCheck(writes.size())) {
      faults_.Add(cycle,
                  "an upload that a removal cut short ended between two stop checks, after " +
                      std::to_string(writes.size()) + " writes");
      return;
    }
    const std::size_t passed = expected.StopChecksBetween(writesBeforeClose, writes.size());
    if (passed > 1) {
      faults_.Add(cycle, "an upload that a removal cut short went on through " +
                             std::to_string(passed) +
                             " stop checks after the removal closed the devices, to write " +
                             std::to_string(writes.size()));
    }
    if (complete) {
      ++counts_.complete;
      return;
    }
    ++counts_.interrupted;
    if (passed == 0) ++counts_.stoppedAtFirstCheck;
    if (passed == 1) ++counts_.stoppedAtSecondCheck;
  }

  // Waits until the removal handler has run: it closed the devices and,
  // after the tray icon (which takes Wine's tray about two seconds), recorded
  // the mouse as absent.
  bool WaitForRemoval(LogTail& log) {
    return e2e::WaitFor([&] {
      log.Read();
      const int removed =
          log.Find([](const DriverCall& call) { return IsInjected(call, "remove"); }, lastRemoval_);
      if (removed < 0) return false;
      const int closed = log.Find(
          [](const DriverCall& call) { return call.name == "Close_ReportDevice"; }, removed);
      if (closed < 0 || folder.ConfigInt("Setting", "Device", -1) != 0) return false;
      lastRemoval_ = static_cast<std::size_t>(closed);
      return true;
    });
  }

  // Waits until the arrival after the last removal has opened the devices.
  bool WaitForArrival(LogTail& log) {
    return e2e::WaitFor([&] {
      log.Read();
      const int arrived =
          log.Find([](const DriverCall& call) { return IsInjected(call, "arrive"); }, lastRemoval_);
      return arrived >= 0 &&
             log.Find([](const DriverCall& call) { return call.name == "Open_ReportDevice"; },
                      arrived) >= 0;
    });
  }

  bool Control(const std::string& command) { return SendToVirtualMouse(folder.Path(), command); }

  Counts counts_;
  Faults faults_;
  std::size_t lastRemoval_ = 0;
};

TEST_F(RemovalArrival, Soak) {
  const Budget budget(1.0);
  Random random("removal-arrival");
  folder.SetMousePresent(false);
  e2e::ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);
  e2e::Bytes block;
  std::string error;
  ASSERT_TRUE(e2e::ReadSharedSection(&block, &error)) << error;
  const ExpectedWrites expected(e2e::ExpectedUpload(block, true));
  LogTail log(folder.File("vmouse.log"));

  // The first arrival's upload runs to its end; its length sets the range of
  // the random moments.
  ASSERT_TRUE(Control("arrive"));
  unsigned long uploadMs = 0;
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        log.Read();
        const int start = log.Find(IsUploadStart);
        std::size_t writes = 0;
        for (const DriverCall& call : log.Calls()) writes += call.IsWrite() ? 1 : 0;
        if (start < 0 || writes < expected.Count()) return false;
        uploadMs = log.Calls().back().ms - log.Calls()[start].ms;
        return true;
      },
      30000, 50))
      << "the first upload did not complete";

  std::size_t cycle = 0;
  for (; !budget.Over() && monitor.Running(); ++cycle) {
    if (!Control("remove")) faults_.Add(cycle, "the remove command was not delivered");
    if (!WaitForRemoval(log)) faults_.Add(cycle, "the removal was not handled");
    Sleep(static_cast<DWORD>(random.Between(0, 300)));
    if (!Control("arrive")) faults_.Add(cycle, "the arrive command was not delivered");
    if (random.Chance(0.2)) {
      // During the arrival's one-second wait, before the devices are opened.
      Sleep(static_cast<DWORD>(random.Between(0, 1000)));
    } else {
      if (!WaitForArrival(log)) faults_.Add(cycle, "the arrival did not open the devices");
      Sleep(static_cast<DWORD>(random.Between(0, static_cast<int>(uploadMs) * 13 / 10)));
    }
    log.Read();
    CheckUploads(log, expected, false, cycle);
  }
  if (!monitor.Running()) faults_.Add(cycle, "the monitor died");

  // A last removal and arrival, whose upload must complete.
  ASSERT_TRUE(Control("remove"));
  ASSERT_TRUE(WaitForRemoval(log));
  ASSERT_TRUE(Control("arrive"));
  const bool lastComplete = e2e::WaitFor(
      [&] {
        log.Read();
        const int arrived = log.Find(
            [](const DriverCall& call) { return IsInjected(call, "arrive"); }, lastRemoval_);
        const int start = arrived < 0 ? -1 : log.Find(IsUploadStart, arrived);
        std::size_t writes = 0;
        for (std::size_t i = start < 0 ? log.Calls().size() : start; i < log.Calls().size(); ++i) {
          writes += log.Calls()[i].IsWrite() ? 1 : 0;
        }
        return start >= 0 && writes >= expected.Count();
      },
      30000, 50);
  if (!lastComplete) faults_.Add(cycle, "the last arrival's upload did not complete");
  CheckUploads(log, expected, true, cycle);
  for (const e2e::Companion& companion : e2e::kStartedCompanions) {
    if (FindWindowA(nullptr, companion.title) == nullptr) {
      faults_.Add(cycle, std::string(companion.program) + " is gone");
    }
  }

  FigureLine("removal-arrival")
      .Add("cycles", static_cast<long long>(cycle))
      .Add("ms per complete upload", static_cast<long long>(uploadMs))
      .Add("uploads", counts_.uploads)
      .Add("complete", counts_.complete)
      .Add("interrupted", counts_.interrupted)
      .Add("stopped at the first check after the close", counts_.stoppedAtFirstCheck)
      .Add("at the second", counts_.stoppedAtSecondCheck)
      .Add("writes", counts_.writes)
      .Add("refused after a removal", counts_.refused)
      .Add("faults", static_cast<long long>(faults_.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
