#include "Soak.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "common/AppendLine.h"

namespace soak {
namespace {

constexpr std::size_t kDescribedFaults = 5;

}  // namespace

Settings& RunSettings() {
  static Settings settings;
  return settings;
}

Budget::Budget(double share)
    : endMs_(GetTickCount64() +
             static_cast<unsigned long long>(RunSettings().minutes * share * 60000.0)) {}

bool Budget::Over() const { return GetTickCount64() >= endMs_; }

std::size_t Budget::Scaled(std::size_t fullCount) {
  const double part = std::min(1.0, RunSettings().minutes / kLongRunMinutes);
  return std::max<std::size_t>(1, static_cast<std::size_t>(fullCount * part));
}

Random::Random(const std::string& className) {
  std::vector<std::uint32_t> words{RunSettings().seed};
  for (const char c : className) words.push_back(static_cast<unsigned char>(c));
  std::seed_seq seed(words.begin(), words.end());
  engine_.seed(seed);
}

int Random::Between(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(engine_);
}

bool Random::Chance(double probability) {
  return std::bernoulli_distribution(probability)(engine_);
}

std::uint32_t Random::Bits() { return static_cast<std::uint32_t>(engine_()); }

void Faults::Add(std::size_t cycle, const std::string& what) {
  if (++count_ <= kDescribedFaults) ADD_FAILURE() << "cycle " << cycle << ": " << what;
}

FigureLine& FigureLine::Add(const std::string& key, long long value) {
  values_.emplace_back(key, value);
  return *this;
}

void FigureLine::Print() const {
  std::string line = className_ + ":";
  for (std::size_t i = 0; i < values_.size(); ++i) {
    line += (i == 0 ? " " : ", ") + values_[i].first + " " + std::to_string(values_[i].second);
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!RunSettings().figuresPath.empty()) AppendLine(RunSettings().figuresPath, line);
}

}  // namespace soak
