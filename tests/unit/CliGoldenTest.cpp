// qmxprofile's output for the sample profiles of ./run, compared with the
// golden files kept in tests/golden/qmxprofile. After a deliberate change
// of the output, QMXPROFILE_WRITE_GOLDEN=1 rewrites them; review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CliTestSupport.h"

namespace {

using cli_test::Qmxprofile;

struct GoldenCase {
  const char* golden;
  std::vector<std::string> arguments;  // the sample file comes last
};

std::string Sample(int i) {
  return std::string(DEMO_SAMPLES_DIR) + "/config/Default" + std::to_string(i) + ".gmp";
}

TEST(QmxprofileGolden, SampleProfilesOfTheDemo) {
  const bool write = std::getenv("QMXPROFILE_WRITE_GOLDEN") != nullptr;
  for (int i = 0; i < 3; ++i) {
    const std::string stem = "Default" + std::to_string(i);
    const GoldenCase cases[] = {
        {".show.txt", {"show"}},
        {".show.json", {"show", "--json"}},
        {".upload.hex", {"upload", "--hex"}},
        {".upload.txt", {"upload"}},
        {".upload-slot3.hex", {"upload", "--slot", "3", "--hex"}},
    };
    for (const GoldenCase& golden : cases) {
      std::vector<std::string> arguments = golden.arguments;
      arguments.push_back(Sample(i));
      const cli_test::Run run = Qmxprofile(arguments);
      const std::string path = std::string(QMXPROFILE_GOLDEN_DIR) + "/" + stem + golden.golden;
      SCOPED_TRACE(path);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");
      if (write) cli_test::WriteFile(path, run.out);
      EXPECT_EQ(run.out, cli_test::ReadFile(path));
    }
  }
}

// The first two samples differ: by key, field and index, exit code 1.
TEST(QmxprofileGolden, DiffOfTwoSamples) {
  const cli_test::Run run = Qmxprofile({"diff", Sample(0), Sample(1)});
  const std::string path = std::string(QMXPROFILE_GOLDEN_DIR) + "/Default0-Default1.diff.txt";
  if (std::getenv("QMXPROFILE_WRITE_GOLDEN") != nullptr) cli_test::WriteFile(path, run.out);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, cli_test::ReadFile(path));
  const cli_test::Run same = Qmxprofile({"diff", Sample(2), Sample(2)});
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out, "same\n");
}

// The config.ini the demo lays out, decoded.
TEST(QmxprofileGolden, DemoConfig) {
  const cli_test::Run run = Qmxprofile({"config", std::string(DEMO_SAMPLES_DIR) + "/config.ini"});
  const std::string path = std::string(QMXPROFILE_GOLDEN_DIR) + "/config.txt";
  if (std::getenv("QMXPROFILE_WRITE_GOLDEN") != nullptr) cli_test::WriteFile(path, run.out);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, cli_test::ReadFile(path));
}

}  // namespace
