// Crashes of the monitor at random moments: during an upload (a write faults
// on SettingsThread) and while a macro holds Ctrl and A (the library faults
// on its own thread, or on the monitor's window thread). After each crash
// nothing may stay held at the input target, a fresh monitor must be up
// within 5 s of the old one's end and upload everything, byte for byte, and
// no second monitor may run. The restart record is emptied before each crash,
// so that every crash is the first within the limit's window.
#include <windows.h>

#include <algorithm>
#include <map>

#include "CrashFolder.h"
#include "InputTest.h"
#include "LogTail.h"
#include "Processes.h"
#include "SharedSection.h"
#include "Soak.h"
#include "UploadCheck.h"
#include "VirtualMouseControl.h"

namespace soak {
namespace {

using e2e::DriverCall;
using e2e::input::TargetMessage;

constexpr std::uint8_t kLeftControl = 0xE0;
constexpr auto kWaitOnly = static_cast<e2e::input::ActionKind>(3);
constexpr int kMacroButton = 3;
constexpr DWORD kCrashResponseBoundMs = 15000;
constexpr DWORD kTakeOverBoundMs = 5000;
constexpr DWORD kUploadBoundMs = 30000;

enum class Moment { Upload, MacroLibraryThread, MacroWindowThread };

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// The keys the target saw go down and not come up again.
std::vector<unsigned> HeldKeys(const std::vector<TargetMessage>& messages) {
  std::map<unsigned, bool> down;
  for (const TargetMessage& message : messages) {
    if (!message.IsKey()) continue;
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      down[static_cast<unsigned>(message.wParam)] = true;
    } else if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP) {
      down[static_cast<unsigned>(message.wParam)] = false;
    }
  }
  std::vector<unsigned> held;
  for (const auto& [key, isDown] : down) {
    if (isDown) held.push_back(key);
  }
  return held;
}

class CrashRestart : public e2e::input::InputTest {
 protected:
  void TearDown() override {
    InputTest::TearDown();
    e2e::EmptyCrashFolder();
  }

  bool Control(const std::string& command) { return SendToVirtualMouse(folder.Path(), command); }

  // The whole start-up upload of the monitor that now runs, the first one
  // at or after the log's call `from`; empty when it came complete and exact.
  std::string CheckUpload(LogTail& log, std::size_t from) {
    e2e::Bytes block;
    std::string error;
    if (!e2e::ReadSharedSection(&block, &error)) return "no shared section: " + error;
    const ExpectedWrites expected(e2e::ExpectedUpload(block, true));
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
          return writes.size() >= expected.Count();
        },
        kUploadBoundMs, 50);
    if (writes.size() != expected.Count()) {
      return "an upload of " + std::to_string(writes.size()) + " writes of " +
             std::to_string(expected.Count());
    }
    return expected.Difference(writes);
  }

  // Another monitor's window, connected to the driver, within the bound.
  HWND WaitForSuccessor(DWORD crashedId) {
    DWORD id = 0;
    const ULONGLONG end = GetTickCount64() + kTakeOverBoundMs;
    e2e::WaitFor(
        [&] {
          HWND window = FindWindowA(nullptr, e2e::kMonitorTitle);
          id = window != nullptr ? ProcessOf(window) : 0;
          return id != 0 && id != crashedId;
        },
        kTakeOverBoundMs);
    if (id == 0 || id == crashedId) return nullptr;
    const ULONGLONG now = GetTickCount64();
    return WaitForMonitorWindow(id, now < end ? static_cast<DWORD>(end - now) : 0);
  }
};

TEST_F(CrashRestart, Soak) {
  const Budget budget(0.9);
  Random random("crash-restart");
  Faults faults;
  ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({e2e::input::ProfileText().Button(
      kMacroButton,
      e2e::input::MacroButton(kMacroButton, 1,
                              {{kLeftControl, e2e::input::kPress, 20},
                               {e2e::input::kKeyA, e2e::input::kPress, 20},
                               {e2e::input::kLeftButton, kWaitOnly, 30000},
                               {e2e::input::kKeyB, e2e::input::kPress, 20}}))}));
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  LogTail log(folder.File("vmouse.log"));
  if (!CheckUpload(log, 0).empty()) faults.Add(0, "the first upload is not complete");

  long long counts[3] = {}, afterTheUpload = 0, longestTakeOverMs = 0, longestResponseMs = 0;
  std::size_t cycle = 0;
  for (; !budget.Over(); ++cycle) {
    e2e::EmptyCrashFolder();
    log.Read();
    log.Forget(log.Calls().size());
    const std::size_t input = target->Messages().size();
    const DWORD crashedId = ProcessOf(monitorWindow);
    HANDLE crashed = OpenProcess(SYNCHRONIZE, FALSE, crashedId);
    if (crashed == nullptr) {
      faults.Add(cycle, "the monitor is gone before its crash");
      break;
    }
    const auto moment = static_cast<Moment>(random.Between(0, 2));
    ++counts[static_cast<int>(moment)];
    if (moment == Moment::Upload) {
      // A removal and an arrival, which uploads everything (37 writes about
      // 100 ms apart); the fault is set at a random point of that upload, and
      // faults at the next write.
      Control("remove");
      e2e::WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; });
      Control("arrive");
      e2e::WaitFor(
          [&] {
            log.Read();
            return log.Find(IsUploadStart) >= 0;
          },
          kUploadBoundMs, 50);
      Sleep(static_cast<DWORD>(random.Between(0, 3500)));
      Control("fault crash");
    } else {
      DeviceEvent(0x4000, kMacroButton);
      Sleep(static_cast<DWORD>(random.Between(0, 600)));
      if (moment == Moment::MacroLibraryThread) {
        Control("fault crash-event");
        Control("event 0x7000 1");
      } else {
        Control("fault crash-window");
      }
    }
    const ULONGLONG armed = GetTickCount64();
    const auto faulted = [&] {
      log.Read();
      return log.Find([](const DriverCall& call) { return call.name == "Crash"; }) >= 0;
    };
    if (moment == Moment::Upload && !e2e::WaitFor(faulted, 3000)) {
      // The upload ended before the fault was set: a profile switch writes.
      ++afterTheUpload;
      Control("event 0x7000 1");
    }
    const bool ended = WaitForSingleObject(crashed, kCrashResponseBoundMs) == WAIT_OBJECT_0;
    CloseHandle(crashed);
    const ULONGLONG end = GetTickCount64();
    if (!ended) {
      faults.Add(cycle, "the monitor did not end after its crash");
      break;
    }
    longestResponseMs = std::max<long long>(longestResponseMs, static_cast<long long>(end - armed));

    HWND successor = WaitForSuccessor(crashedId);
    if (successor == nullptr) {
      faults.Add(cycle, "no new monitor within 5 s of the old one's end");
      break;
    }
    longestTakeOverMs =
        std::max<long long>(longestTakeOverMs, static_cast<long long>(GetTickCount64() - end));
    monitorWindow = successor;
    const std::vector<TargetMessage> all = target->Messages();
    const std::vector<unsigned> held =
        HeldKeys(std::vector<TargetMessage>(all.begin() + static_cast<std::ptrdiff_t>(input), all.end()));
    if (!held.empty()) faults.Add(cycle, "keys left held: " + std::to_string(held.size()));
    // The upload the crash cut short comes before.
    log.Read();
    const int crash = log.Find([](const DriverCall& call) { return call.name == "Crash"; });
    const std::string upload =
        crash < 0 ? "the library did not fault" : CheckUpload(log, static_cast<std::size_t>(crash));
    if (!upload.empty()) faults.Add(cycle, "after the restart: " + upload);
    const int monitors = e2e::RunningMonitors();
    if (monitors != 1) faults.Add(cycle, std::to_string(monitors) + " monitors run");
    if (e2e::CrashDumps().size() != 1) faults.Add(cycle, "no dump, or more than one");
  }

  FigureLine("crash-restart")
      .Add("cycles", static_cast<long long>(cycle))
      .Add("during an upload", counts[0])
      .Add("during a macro on the library thread", counts[1])
      .Add("during a macro on the window thread", counts[2])
      .Add("faults set after the upload's end", afterTheUpload)
      .Add("most ms from the fault to the end of the process", longestResponseMs)
      .Add("most ms from the end to the new monitor's window", longestTakeOverMs)
      .Add("faults", static_cast<long long>(faults.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
