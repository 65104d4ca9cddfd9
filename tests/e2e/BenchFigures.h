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
// Figures of the Wine process whose command line holds every one of these
// texts, from Linux's /proc (Wine gives neither of them for another
// process); 0 when there is no such process.
using CommandLineParts = std::vector<std::string>;
// The text of /proc/<pid>/<file> of that process; empty when there is none.
std::string ProcFile(const CommandLineParts& parts, const char* file);
// Private resident memory (Private_Clean + Private_Dirty of smaps_rollup), in
// MB: the committed memory would count whole thread stacks never touched.
double ResidentPrivateMb(const CommandLineParts& parts);
// CPU time (user and system) used so far by the threads the process has now,
// in ms, to the microsecond.
double CpuMs(const CommandLineParts& parts);

}  // namespace e2e::bench
