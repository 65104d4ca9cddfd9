// What every soak class shares: the run's settings from the command line,
// a class's share of the run, its random numbers, the faults it found, and
// its figure line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace soak {

struct Settings {
  double minutes = 3;
  std::uint32_t seed = 1;
  std::string figuresPath;  // figure lines are appended here as well; may be empty
};
Settings& RunSettings();

// A long run lasts this long; counts asked of a class are for a long run.
constexpr double kLongRunMinutes = 30;

// A class's share of the run's time, from when it is made.
class Budget {
 public:
  explicit Budget(double share);
  bool Over() const;
  // fullCount for a long run, in proportion for a shorter one (at least 1).
  static std::size_t Scaled(std::size_t fullCount);

 private:
  unsigned long long endMs_;
};

// The random numbers of one class, from the run's seed and the class's name,
// so that each class repeats on its own with the same seed.
class Random {
 public:
  explicit Random(const std::string& className);
  int Between(int low, int high);  // low to high inclusive
  bool Chance(double probability);
  std::uint32_t Bits();

 private:
  std::mt19937 engine_;
};

// The faults a class found: every one counted, the first few described as
// test failures with the cycle they happened in.
class Faults {
 public:
  void Add(std::size_t cycle, const std::string& what);
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

// "removal-arrival: cycles 1000, complete 412, faults 0": printed, and
// appended to the figures file for the soak script to merge the workers'.
class FigureLine {
 public:
  explicit FigureLine(std::string className) : className_(std::move(className)) {}
  FigureLine& Add(const std::string& key, long long value);
  void Print() const;

 private:
  std::string className_;
  std::vector<std::pair<std::string, long long>> values_;
};

}  // namespace soak
