/*
 * Gives the benchmarks their clock, statistics and output, and reads memory and CPU figures of a
 * Wine process from Linux's /proc. ProcFolderOf finds the process by its command line; ProcFile
 * and CpuMs search anew on each call, so the process may have ended or changed between two
 * figures. A process or file that cannot be read gives empty text, which the parsing turns into 0.
 */
#include "BenchFigures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e::bench {

double NowUs() {
  // The counter's frequency is fixed while the system runs, so it is asked for once.
  static const double frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // The product is formed in double, where a large count times a million cannot overflow as a
  // 64-bit integer could.
  return static_cast<double>(now.QuadPart) * 1e6 / frequency;
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For 4 values and p 0.5 the rank is 2, so the second smallest is returned: an even count gives
  // the lower middle value, not a mean. The clamp below lifts the rank 0 of p = 0 to 1 and keeps
  // the index inside the vector.
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void PrintFigure(const std::string& name, double value) {
  std::printf("[ FIGURE ] %s %.6g\n", name.c_str(), value);
  // Output to a pipe or file is buffered, and without the flush a line could be lost if the
  // program ends abnormally.
  std::fflush(stdout);
}

// An unset variable and an empty one look the same to the callers.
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

// True also when there is nothing to replace; false only when the copy fails. FALSE lets CopyFileA
// overwrite the existing program.
bool ReplaceMonitor(const std::string& monitorPath) {
  const std::string other = Environment("BENCH_MONITOR");
  return other.empty() || CopyFileA(other.c_str(), monitorPath.c_str(), FALSE) != FALSE;
}

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  // Reads until nothing more comes instead of asking for the size, since files in /proc report a
  // size of 0.
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, read);
  }
  std::fclose(file);
  return text;
}

std::string Lowered(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

double KilobytesOf(const std::string& rollup, const char* field) {
  const std::size_t at = rollup.find(field);
  // atof skips the blanks after the field's name and stops at the unit: "Private_Dirty:   2048 kB"
  // gives 2048.
  return at == std::string::npos ? 0 : std::atof(rollup.c_str() + at + std::strlen(field));
}

// Wine maps the root of the Linux file system to Z:.
std::string ProcFolderOf(const CommandLineParts& parts) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return "";
  std::string found;
  do {
    // Only the folders of processes have names that start with a digit.
    if (!std::isdigit(static_cast<unsigned char>(entry.cFileName[0]))) continue;
    const std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
    std::string commandLine = ReadWholeFile(folder + "\\cmdline");
    // Linux separates the arguments with zero bytes; as spaces, they let one part match across
    // several arguments.
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    commandLine = Lowered(commandLine);
    // Letter case is ignored. The list of parts must not be empty, or the first process found
    // would match.
    const bool all = std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
      return commandLine.find(Lowered(part)) != std::string::npos;
    });
    if (all) {
      found = folder;
      break;
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

}  // namespace

std::string ProcFile(const CommandLineParts& parts, const char* file) {
  const std::string folder = ProcFolderOf(parts);
  return folder.empty() ? "" : ReadWholeFile(folder + "\\" + file);
}

double ResidentPrivateMb(const CommandLineParts& parts) {
  const std::string rollup = ProcFile(parts, "smaps_rollup");
  return (KilobytesOf(rollup, "Private_Clean:") + KilobytesOf(rollup, "Private_Dirty:")) / 1024.0;
}

// The first field of each thread's schedstat is its time on a CPU in ns:
// finer than stat's ticks of 10 ms, which are as coarse as a minute's idle
// time itself. A thread that ended is no longer counted.
double CpuMs(const CommandLineParts& parts) {
  const std::string folder = ProcFolderOf(parts);
  if (folder.empty()) return 0;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\task\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  double ns = 0;
  do {
    if (!std::isdigit(static_cast<unsigned char>(entry.cFileName[0]))) continue;
    const std::string schedstat =
        ReadWholeFile(folder + "\\task\\" + entry.cFileName + "\\schedstat");
    // A thread that ends between the listing and the read gives empty text and adds 0.
    ns += std::atof(schedstat.c_str());
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return ns / 1e6;
}

}  // namespace e2e::bench
