// What the benchmarks share: a microsecond clock, order statistics, the
// figure lines ./bench collects, and the two settings it passes in the
// environment (BENCH_OUT, the folder for measured series; BENCH_MONITOR,
// another monitor.exe to measure in place of the built one).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e::bench {

double NowUs();  // QueryPerformanceCounter
double Median(std::vector<double> values);
// Nearest rank: the smallest value that at least p of the values do not exceed.
double Percentile(std::vector<double> values, double p);
// "[ FIGURE ] name value": one line per figure, for ./bench to collect.
void PrintFigure(const std::string& name, double value);
std::string Environment(const char* name);
// Writes one value a line to BENCH_OUT/file; nothing without BENCH_OUT.
void WriteSeries(const std::string& file, const std::vector<double>& values);
// Puts BENCH_MONITOR, when set, in place of the monitor.exe at this path.
bool ReplaceMonitor(const std::string& monitorPath);
// CPU time (kernel and user) the process has used so far, in ms.
double CpuMs(DWORD processId);
// The private resident memory (Private_Clean + Private_Dirty of Linux's
// smaps_rollup) of the Wine process whose command line holds this text, in
// MB; 0 when there is no such process. Wine gives no private bytes of
// another process, and the committed ones count whole thread stacks that
// are never touched.
double ResidentPrivateMb(const std::string& commandLinePart);

}  // namespace e2e::bench
