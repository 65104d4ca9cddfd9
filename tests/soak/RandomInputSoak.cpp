// Random device events and random WM_COPYDATA messages, as any program may
// post or send them to the monitor's window. Nothing may crash, WM_COPYDATA
// may change no profile file, and the monitor's private memory after them
// must be within 64 KB of what it was after a first round of the same kind.
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include "Files.h"
#include "MonitorTest.h"
#include "Soak.h"

namespace soak {
namespace {

constexpr std::size_t kEvents = 100000;
constexpr std::size_t kCopies = 10000;
constexpr std::size_t kWarmUpEvents = 2000;
constexpr std::size_t kWarmUpCopies = 200;
constexpr long long kMemoryBound = 64 * 1024;
constexpr std::size_t kEventBatch = 500;
constexpr DWORD kCloseBoundMs = 20000;
constexpr DWORD kDrainBoundMs = 120000;

// The event classes the monitor routes (a group when the low byte of the
// class is free); the rest of the 16-bit classes are drawn too.
const unsigned kClasses[] = {0x1000, 0x7000, 0x4000, 0x5000, 0x6000,
                             0xA000, 0x0700, 0x0500, 0xC000, 0xF000};
const unsigned kGroups[] = {0x7000, 0x6000, 0x0700, 0x0500};

// The arrival and removal of the mouse (class 0x7F00) and the media key that
// starts a media player (class 0xF000, 32) are left out: the first are the
// removal soak's, and the second would start thousands of programs.
void LeaveOutForeignEffects(unsigned& eventClass, unsigned& argument) {
  if (eventClass == 0x7F00) eventClass = 0x7F01;
  if (eventClass == 0xF000 && (argument & 0xFF) == 32) argument += 1;
}

class RandomInput : public e2e::MonitorTest {
 protected:
  void PostEvents(HWND window, Random& random, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      unsigned eventClass;
      if (random.Chance(0.7)) {
        eventClass = kClasses[random.Between(0, std::size(kClasses) - 1)];
        for (unsigned group : kGroups) {
          if (eventClass == group) eventClass |= static_cast<unsigned>(random.Between(0, 255));
        }
      } else {
        eventClass = random.Bits() & 0xFFFF;
      }
      const int kind = random.Between(0, 3);
      unsigned argument =
          kind < 2   ? static_cast<unsigned>(random.Between(0, 16))
          : kind < 3 ? static_cast<unsigned>(random.Between(0, 64) | random.Between(0, 1) << 8)
                     : random.Bits() & 0xFFFF;
      LeaveOutForeignEffects(eventClass, argument);
      // The high halves of wParam and lParam are noise the monitor must drop.
      const WPARAM wParam = eventClass | (random.Chance(0.1) ? random.Bits() << 16 : 0);
      const LPARAM lParam =
          static_cast<LPARAM>(argument | (random.Chance(0.1) ? random.Bits() << 16 : 0));
      while (!PostMessageA(window, e2e::kDeviceEventMessage, wParam, lParam)) Sleep(10);
      ++events_;
      if (i % kEventBatch == kEventBatch - 1) Sleep(20);
    }
  }

  void SendCopies(HWND window, Random& random, std::size_t count, Faults& faults) {
    std::vector<unsigned char> payload;
    for (std::size_t i = 0; i < count; ++i) {
      const int kind = random.Between(0, 9);
      const std::size_t size = kind < 4   ? 151
                               : kind < 7 ? static_cast<std::size_t>(random.Between(1, 400))
                               : kind < 9 ? 0
                                          : static_cast<std::size_t>(random.Between(401, 4096));
      payload.resize(size);
      for (unsigned char& byte : payload) byte = static_cast<unsigned char>(random.Bits());
      COPYDATASTRUCT copy = {};
      copy.dwData =
          random.Chance(0.5) ? random.Bits() : static_cast<ULONG_PTR>(random.Between(0, 4));
      copy.cbData = static_cast<DWORD>(size);
      copy.lpData = size == 0 ? nullptr : payload.data();
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutA(window, WM_COPYDATA, random.Bits(), reinterpret_cast<LPARAM>(&copy),
                               SMTO_NORMAL, e2e::kBoundMs, &result)) {
        faults.Add(i, "WM_COPYDATA of " + std::to_string(size) + " bytes was not answered");
      }
      ++copies_;
    }
  }

  // Waits until the monitor has handled everything posted to it before: it
  // handles posted messages in order, so once an arrival and a removal of
  // the mouse posted last have each recorded the mouse's state in
  // config.ini, the rest is done. (With the virtual mouse unplugged, the
  // arrival's upload is refused by the driver.)
  bool Drain(HWND window) {
    PostMessageA(window, e2e::kDeviceArrivalMessage, 1, 0);
    if (!e2e::WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }, kDrainBoundMs,
                      50)) {
      return false;
    }
    PostMessageA(window, e2e::kDeviceArrivalMessage, 0, 0);
    return e2e::WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 0; },
                        kDrainBoundMs, 50);
  }

  // The commit charge, the process's private memory: PagefileUsage, which
  // Wine fills for another process (PrivateUsage, the same figure on
  // Windows, it leaves 0).
  static long long PrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
      return -1;
    }
    return static_cast<long long>(counters.PagefileUsage);
  }

  std::string ProfileFiles() const {
    std::string text;
    for (int i = 0; i < 5; ++i) {
      text += e2e::ReadFileText(folder.File("config\\Default" + std::to_string(i) + ".gmp")) + "\n";
    }
    return text;
  }

  long long events_ = 0, copies_ = 0;
};

TEST_F(RandomInput, Soak) {
  Random random("random-input");
  Faults faults;
  folder.SetMousePresent(false);
  e2e::ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForCompanionStart(e2e::kOsdProgram)) << "start-up did not finish";
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, monitor.Id());
  ASSERT_NE(process, nullptr);

  // A first round of each, so that what the monitor sets up once (the
  // customizer started, files and keys opened) is in place before.
  PostEvents(window, random, kWarmUpEvents);
  SendCopies(window, random, kWarmUpCopies, faults);
  if (!Drain(window)) faults.Add(0, "the monitor did not come to rest after the first round");
  const long long before = PrivateBytes(process);

  PostEvents(window, random, Budget::Scaled(kEvents));
  if (!Drain(window)) faults.Add(0, "the monitor did not come to rest after the events");
  const std::string profiles = ProfileFiles();
  SendCopies(window, random, Budget::Scaled(kCopies), faults);
  if (ProfileFiles() != profiles) faults.Add(0, "WM_COPYDATA changed a profile file");
  if (!Drain(window)) faults.Add(0, "the monitor did not come to rest after WM_COPYDATA");
  const long long after = PrivateBytes(process);
  CloseHandle(process);

  if (!monitor.Running()) faults.Add(0, "the monitor died");
  if (before < 0 || after < 0) faults.Add(0, "the private memory could not be read");
  const long long difference = after - before;
  if (difference >= kMemoryBound || -difference >= kMemoryBound) {
    faults.Add(0, "private memory went from " + std::to_string(before) + " to " +
                      std::to_string(after) + " bytes");
  }
  // And it still ends as it should.
  const ULONGLONG closing = GetTickCount64();
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (!monitor.WaitForExit(kCloseBoundMs)) {
    DWORD_PTR result = 0;
    const bool answers =
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, e2e::kBoundMs, &result) != 0;
    faults.Add(0, std::string("WM_CLOSE did not end the monitor within 20 s; its window ") +
                      (answers ? "answers" : "does not answer"));
  }
  const long long closeMs = static_cast<long long>(GetTickCount64() - closing);

  FigureLine("random-input")
      .Add("device events", events_)
      .Add("WM_COPYDATA", copies_)
      .Add("private KB before", before / 1024)
      .Add("after", after / 1024)
      .Add("most difference in bytes", difference)
      .Add("ms from WM_CLOSE to the end", closeMs)
      .Add("faults", static_cast<long long>(faults.Count()))
      .Print();
}

}  // namespace
}  // namespace soak
