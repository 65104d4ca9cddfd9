// wait_options.exe: how each way of waiting for a deadline behaves on this
// system, for the macro player's choice. Each option waits for 800 deadlines
// 10 ms apart (a macro of 40 x 10 ms actions played 20 times), each counted
// from the start like the player's, and prints one line:
//   [ WAIT ] OPTION cpu_percent X p50_ms X p99_ms X worst_ms X early N
// cpu_percent is this process's CPU time over the run's length; lateness is
// how long after its deadline each wait returned. early counts waits that
// returned before their deadline (then lateness 0).
//
// The options:
//   spin_yield       Sleep while more than 1.5 ms remain, then Sleep(0)
//                    until the deadline (the player as it was)
//   sleep_short_spin timeBeginPeriod(1), Sleep while more than 0.3 ms
//                    remain, then Sleep(0)
//   sleep_raised     timeBeginPeriod(1), Sleep of the whole remaining ms,
//                    rounded up
//   hires_timer      a CREATE_WAITABLE_TIMER_HIGH_RESOLUTION timer set to the
//                    deadline ("refused" when the system refuses the flag)
//   timer            a plain waitable timer set to the deadline, with
//                    timeBeginPeriod(1)
//   event_wait       WaitForSingleObject on an event never set, with the
//                    remaining ms rounded up as its timeout, timeBeginPeriod(1)
// An optional first argument names the one option to run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr int kWaits = 800;
constexpr double kStepUs = 10000;

double NowUs() {
  static const double frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1e6 / frequency;
}

double ProcessCpuUs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto us = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10.0;
  };
  return us(kernel) + us(user);
}

// Relative due time in 100 ns units, at least one unit.
void SetTimerIn(HANDLE timer, double us) {
  LARGE_INTEGER due;
  due.QuadPart = -std::max<LONGLONG>(1, static_cast<LONGLONG>(us * 10));
  SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}

void SpinYield(double deadline, double marginUs) {
  for (double now = NowUs(); now < deadline; now = NowUs()) {
    const double remaining = deadline - now;
    if (remaining > marginUs) {
      Sleep(std::max<DWORD>(1, static_cast<DWORD>((remaining - marginUs) / 1000)));
    } else {
      Sleep(0);
    }
  }
}

struct Option {
  const char* name;
  bool raise;
  void (*wait)(double deadline);
};

HANDLE g_hires = nullptr;
HANDLE g_timer = nullptr;
HANDLE g_event = nullptr;
DWORD g_hiresError = 0;
using NtDelayExecutionFunction = LONG(WINAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);
NtDelayExecutionFunction g_ntDelay = nullptr;

DWORD WholeMsUp(double us) { return static_cast<DWORD>((us + 999) / 1000); }

const Option kOptions[] = {
    {"spin_yield", false, [](double deadline) { SpinYield(deadline, 1500); }},
    {"sleep_short_spin", true, [](double deadline) { SpinYield(deadline, 300); }},
    {"sleep_raised", true,
     [](double deadline) {
       const double remaining = deadline - NowUs();
       if (remaining > 0) Sleep(WholeMsUp(remaining));
     }},
    {"hires_timer", false,
     [](double deadline) {
       const double remaining = deadline - NowUs();
       if (remaining <= 0) return;
       SetTimerIn(g_hires, remaining);
       WaitForSingleObject(g_hires, INFINITE);
     }},
    {"timer", true,
     [](double deadline) {
       const double remaining = deadline - NowUs();
       if (remaining <= 0) return;
       SetTimerIn(g_timer, remaining);
       WaitForSingleObject(g_timer, INFINITE);
     }},
    {"nt_delay", false,
     [](double deadline) {
       const double remaining = deadline - NowUs();
       if (remaining <= 0 || g_ntDelay == nullptr) return;
       LARGE_INTEGER interval;
       interval.QuadPart = -static_cast<LONGLONG>(remaining * 10);
       g_ntDelay(FALSE, &interval);
     }},
    {"event_wait", true,
     [](double deadline) {
       const double remaining = deadline - NowUs();
       if (remaining > 0) WaitForSingleObject(g_event, WholeMsUp(remaining));
     }},
};

void Run(const Option& option) {
  if (std::strcmp(option.name, "hires_timer") == 0 && g_hires == nullptr) {
    std::printf("[ WAIT ] %s refused (error %lu)\n", option.name, g_hiresError);
    return;
  }
  if (option.raise) timeBeginPeriod(1);
  std::vector<double> lateness;
  int early = 0;
  const double cpuStart = ProcessCpuUs();
  const double start = NowUs();
  double deadline = start;
  for (int i = 0; i < kWaits; ++i) {
    deadline += kStepUs;
    option.wait(deadline);
    const double late = NowUs() - deadline;
    if (late < 0) ++early;
    lateness.push_back(std::max(0.0, late) / 1000);
  }
  const double elapsed = NowUs() - start;
  const double cpu = ProcessCpuUs() - cpuStart;
  if (option.raise) timeEndPeriod(1);
  std::sort(lateness.begin(), lateness.end());
  auto at = [&](double p) {
    return lateness[std::min<size_t>(lateness.size() - 1,
                                     static_cast<size_t>(p * static_cast<double>(lateness.size())))];
  };
  std::printf("[ WAIT ] %s cpu_percent %.2f p50_ms %.3f p99_ms %.3f worst_ms %.3f early %d\n",
              option.name, 100 * cpu / elapsed, at(0.5), at(0.99), lateness.back(), early);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  g_hires = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
  g_hiresError = g_hires == nullptr ? GetLastError() : 0;
  g_ntDelay = reinterpret_cast<NtDelayExecutionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDelayExecution")));
  g_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  g_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (const Option& option : kOptions) {
    if (argc > 1 && std::strcmp(argv[1], option.name) != 0) continue;
    Run(option);
  }
  return 0;
}
