#include "BenchFigures.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace e2e::bench {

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

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void PrintFigure(const std::string& name, double value) {
  std::printf("[ FIGURE ] %s %.6g\n", name.c_str(), value);
  std::fflush(stdout);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void WriteSeries(const std::string& file, const std::vector<double>& values) {
  const std::string folder = Environment("BENCH_OUT");
  if (folder.empty()) return;
  FILE* out = std::fopen((folder + "\\" + file).c_str(), "w");
  if (out == nullptr) return;
  for (double value : values) std::fprintf(out, "%.4f\n", value);
  std::fclose(out);
}

bool ReplaceMonitor(const std::string& monitorPath) {
  const std::string other = Environment("BENCH_MONITOR");
  return other.empty() || CopyFileA(other.c_str(), monitorPath.c_str(), FALSE) != FALSE;
}

double CpuMs(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (process == nullptr) return 0;
  FILETIME created, exited, kernel, user;
  double ms = 0;
  if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    const auto ticks = [](const FILETIME& time) {
      return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                 time.dwLowDateTime);
    };
    ms = (ticks(kernel) + ticks(user)) / 10000.0;
  }
  CloseHandle(process);
  return ms;
}

double PrivateMb(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return 0;
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  double mb = 0;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters)) {
    mb = static_cast<double>(counters.PrivateUsage) / (1024.0 * 1024.0);
  }
  CloseHandle(process);
  return mb;
}

}  // namespace e2e::bench
