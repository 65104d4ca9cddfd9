// monitor_soak.exe: the soak classes (one GoogleTest test each) over the real
// monitor.exe, for a given time.
//   monitor_soak.exe [--minutes=M] [--seed=S] [--figures=<file>] [--gtest_filter=...]
// Each class takes its share of M minutes (a long run is 30) and prints one
// figure line; the seed is printed first, so that a failing run can be
// repeated with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Soak.h"

namespace {

const char* Value(const char* argument, const char* name) {
  const std::size_t length = std::strlen(name);
  return std::strncmp(argument, name, length) == 0 ? argument + length : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  soak::Settings& settings = soak::RunSettings();
  settings.seed = static_cast<std::uint32_t>(std::time(nullptr));
  for (int i = 1; i < argc; ++i) {
    if (const char* minutes = Value(argv[i], "--minutes=")) {
      settings.minutes = std::atof(minutes);
    } else if (const char* seed = Value(argv[i], "--seed=")) {
      settings.seed = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
    } else if (const char* figures = Value(argv[i], "--figures=")) {
      settings.figuresPath = figures;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  std::printf("soak: seed %u, %g minutes\n", static_cast<unsigned>(settings.seed),
              settings.minutes);
  std::fflush(stdout);
  return RUN_ALL_TESTS();
}
