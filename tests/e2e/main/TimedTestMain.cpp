// monitor_e2e.exe's main: GoogleTest with a bound on each test. A test that
// runs longer than E2E_TEST_TIMEOUT_SECONDS (default 300) ends the program
// at once, its name printed, with exit code 3: a hung test fails on its own
// instead of holding the whole run up to the run's outer limit. The
// programs the test started are left to whoever runs the suite (./test
// ends the Wine session).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr unsigned kDefaultTimeoutSeconds = 300;
constexpr UINT kTimedOutExitCode = 3;

unsigned TimeoutSeconds() {
  const char* text = std::getenv("E2E_TEST_TIMEOUT_SECONDS");
  const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return seconds > 0 ? static_cast<unsigned>(seconds) : kDefaultTimeoutSeconds;
}

class TestTimeout : public ::testing::EmptyTestEventListener {
 public:
  explicit TestTimeout(unsigned seconds) : limit_(seconds) {
    std::thread([this] { Watch(); }).detach();
  }

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    deadline_ = std::chrono::steady_clock::now() + limit_;
    running_ = true;
    changed_.notify_one();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    changed_.notify_one();
  }

 private:
  // Lives as long as the process; ends it when a test overruns.
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return running_; });
      const std::string name = name_;
      const auto deadline = deadline_;
      if (changed_.wait_until(lock, deadline, [&] { return !running_ || deadline_ != deadline; })) {
        continue;
      }
      std::printf("[  TIMEOUT ] %s ran longer than %lld s; the run ends here\n", name.c_str(),
                  static_cast<long long>(limit_.count()));
      std::fflush(stdout);
      ::TerminateProcess(::GetCurrentProcess(), kTimedOutExitCode);
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  bool running_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimeout(TimeoutSeconds()));
  return RUN_ALL_TESTS();
}
