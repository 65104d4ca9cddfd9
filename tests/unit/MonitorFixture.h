// A monitor running on the portable backend: a fresh program folder on disk,
// a fake lan.dll and a fake driver library, and the application object.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/portable/PortablePlatform.h"
#include "shell/Messages.h"
#include "shell/MonitorApp.h"
#include "shell/MonitorWnd.h"

namespace monitor_test {

// The driver library's exports, logged as "Driver <name> <arguments>" with
// the bytes of SetFeature and WriteUSB in hex.
class FakeDriver {
 public:
  explicit FakeDriver(plat::CallLog& log) : log_(log) { current_ = this; }
  ~FakeDriver() { current_ = nullptr; }

  int present = 1;
  // What SetFeature and WriteUSB return (0: the write failed).
  std::atomic<int> writeResult{1};
  // Run on SettingsThread inside every SetFeature and WriteUSB, after the
  // call was logged.
  std::function<void(const unsigned char* bytes)> onSetFeature;
  std::function<void()> onWriteUsb;

  std::map<std::string, void*> Symbols(const std::string& leaveOut = "") const {
    std::map<std::string, void*> symbols = {
        {"Set_VIDPID", reinterpret_cast<void*>(&SetIds)},
        {"Open_DevMonitor", reinterpret_cast<void*>(&OpenMonitor)},
        {"Open_FeatureDevice", reinterpret_cast<void*>(&OpenFeature)},
        {"Close_FeatureDevice", reinterpret_cast<void*>(&CloseFeature)},
        {"Open_ReportDevice", reinterpret_cast<void*>(&OpenReport)},
        {"Close_ReportDevice", reinterpret_cast<void*>(&CloseReport)},
        {"SetFeature", reinterpret_cast<void*>(&SetFeature)},
        {"WriteUSB", reinterpret_cast<void*>(&WriteUsb)},
        {"GetFeature", reinterpret_cast<void*>(&GetFeature)},
        {"ReadUSB", reinterpret_cast<void*>(&ReadUsb)},
        {"Close_DevMonitor", reinterpret_cast<void*>(&CloseMonitor)},
    };
    symbols.erase(leaveOut);
    return symbols;
  }

 private:
  static void Log(const std::string& line) {
    if (current_ != nullptr) current_->log_.Add("Driver " + line);
  }
  static std::string Hex(const unsigned char* bytes, int length) {
    std::string text;
    char digits[4];
    for (int i = 0; i < length; ++i) {
      std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
      text += digits;
    }
    return text;
  }
  static int SetIds(int vendor, int product) {
    Log("Set_VIDPID " + std::to_string(vendor) + " " + std::to_string(product));
    return 1;
  }
  static int OpenMonitor(void*, unsigned eventMessage, unsigned arrivalMessage) {
    Log("Open_DevMonitor " + std::to_string(eventMessage) + " " + std::to_string(arrivalMessage));
    return 1;
  }
  static int OpenFeature() {
    Log("Open_FeatureDevice");
    return 1;
  }
  static int CloseFeature() {
    Log("Close_FeatureDevice");
    return 1;
  }
  static int OpenReport() {
    Log("Open_ReportDevice");
    return current_ != nullptr ? current_->present : 0;
  }
  static int CloseReport() {
    Log("Close_ReportDevice");
    return 1;
  }
  static int SetFeature(unsigned char* bytes, int length) {
    Log("SetFeature " + Hex(bytes, length));
    if (current_ == nullptr) return 0;
    if (current_->onSetFeature) current_->onSetFeature(bytes);
    return current_->writeResult;
  }
  static int WriteUsb(unsigned char*, int length) {
    Log("WriteUSB " + std::to_string(length));
    if (current_ == nullptr) return 0;
    if (current_->onWriteUsb) current_->onWriteUsb();
    return current_->writeResult;
  }
  static int GetFeature(unsigned char*, int) {
    Log("GetFeature");
    return 0;
  }
  static int ReadUsb(unsigned char*, int) {
    Log("ReadUSB");
    return 0;
  }
  static int CloseMonitor() {
    Log("Close_DevMonitor");
    return 1;
  }

  plat::CallLog& log_;
  static inline FakeDriver* current_ = nullptr;
};

// Sets the flag when the scope ends, however it ends (an assertion that
// returned early included), so that a worker that a test holds until the
// flag is set is always let go and the fixture's shutdown cannot hang on it.
// `holding`, true while the worker is held, is then waited for (a bound), so
// that the worker is out of the test's hold before the test's values go.
class LetGoAtScopeEnd {
 public:
  LetGoAtScopeEnd(std::atomic<bool>& letGo, const std::atomic<bool>& holding)
      : letGo_(letGo), holding_(holding) {}
  ~LetGoAtScopeEnd() {
    letGo_ = true;
    for (int waited = 0; holding_ && waited < 10000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  LetGoAtScopeEnd(const LetGoAtScopeEnd&) = delete;
  LetGoAtScopeEnd& operator=(const LetGoAtScopeEnd&) = delete;

 private:
  std::atomic<bool>& letGo_;
  const std::atomic<bool>& holding_;
};

constexpr int kVendorId = 0x04D9;
constexpr int kProductId = 0xA118;

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest() : driver(world.log) {
    char pattern[] = "/tmp/monitor-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = std::string(made != nullptr ? made : "/tmp") + "/";
    world.process.SetModuleFileName(folder + "monitor.exe");
  }

  ~MonitorTest() override {
    if (app && app->Window() != nullptr && app->Window()->Handle() != 0) {
      world.windows.DestroyFrame(app->Window()->Handle());
    }
    if (app) app->ExitInstance();
    std::system(("rm -rf '" + folder + "'").c_str());
  }

  void WriteFile(const std::string& relative, const std::string& text) {
    std::system(("mkdir -p \"$(dirname '" + folder + relative + "')\"").c_str());
    std::FILE* file = std::fopen((folder + relative).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  // Starts the monitor as a first instance would.
  CMonitorWnd& Start() {
    world.libraries.AddModule(folder + "hiddriver.dll", driver.Symbols(missingExport));
    world.libraries.AddModule(folder + "lan.dll", {}, lanTexts);
    app = std::make_unique<CMonitorApp>(world.platform, kVendorId, kProductId);
    app->InitInstance();
    return *app->Window();
  }

  CMonitorWnd& Window() { return *app->Window(); }
  plat::WindowHandle Handle() { return app->Window()->Handle(); }

  // Posts a message to the monitor window and lets it be handled.
  void Send(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    world.windows.Post(Handle(), message, wParam, lParam);
    sentLines_.push_back("Post \"QMX Driver Monitor\" " + std::to_string(message) + " " +
                         std::to_string(wParam) + " " + std::to_string(lParam));
    world.windows.Pump();
  }

  // Gives button `button` (0-based) of the first profile a macro played once,
  // as the customizer would: the section changed and 1226 sent.
  void GiveFirstProfileAMacro(int button, std::initializer_list<MacroAction> actions) {
    plat::MappingBlock section = world.sync.MappingBytes(names::kSharedSection);
    ASSERT_EQ(section.size, sizeof(ProfileData));
    auto block = std::make_unique<ProfileData>();
    std::memcpy(block.get(), section.data, sizeof(ProfileData));
    MacroKeyInfo& record = block->Profiles[0].MacroKeyInfo[button];
    record.FunctionType = kFunctionMacro;
    record.RepeatCount = 1;
    record.ActionCount = static_cast<std::uint16_t>(actions.size());
    std::copy(actions.begin(), actions.end(), record.Actions);
    std::memcpy(section.data, block.get(), sizeof(ProfileData));
    Send(msg::kCustomizerReload, 0, 0);
  }

  // The call log without the posts that Send made on the test's behalf.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = world.log.Lines();
    for (const std::string& sent : sentLines_) {
      const auto found = std::find(lines.begin(), lines.end(), sent);
      if (found != lines.end()) lines.erase(found);
    }
    return lines;
  }

  // The log lines that start with `prefix`, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Lines()) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }

  // Waits (in real time, the worker threads are real) until the log holds a
  // line equal to `line`.
  bool WaitForLine(const std::string& line, int timeoutMs = 5000) {
    return WaitUntil(
        [&] {
          const auto lines = world.log.Lines();
          return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeoutMs);
  }

  // Waits (in real time) until the condition holds.
  static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }

  std::string ConfigValue(const char* section, const char* key) {
    char value[256] = {};
    world.ini.GetString((folder + "config.ini").c_str(), section, key, "<absent>", value,
                        sizeof value);
    return value;
  }

  plat::PortablePlatform world;
  std::vector<std::string> sentLines_;
  FakeDriver driver;
  std::string missingExport;  // an export the driver library lacks
  std::map<std::uint32_t, std::string> lanTexts = {
      {1002, "Open customizer"}, {1003, "Exit"}, {1004, "Mouse"}};
  std::string folder;
  std::unique_ptr<CMonitorApp> app;
};

// The driver's record of command 2, which makes profile `current` active.
inline std::string ActiveProfileCommand(int current) {
  char line[64];
  std::snprintf(line, sizeof line, "Driver SetFeature 02 %02X 00 00 00 00 00 %02X", current + 1,
                (0xFF - 2 - (current + 1)) & 0xFF);
  return line;
}

// Compares two sequences line by line and names the first row that differs.
inline void ExpectSequence(const std::vector<std::string>& actual,
                           const std::vector<std::string>& expected) {
  const std::size_t rows = std::max(actual.size(), expected.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string got = i < actual.size() ? actual[i] : "<missing>";
    const std::string want = i < expected.size() ? expected[i] : "<none>";
    if (got != want) {
      ADD_FAILURE() << "row " << i << ": got \"" << got << "\", expected \"" << want << "\"";
      return;
    }
  }
}

}  // namespace monitor_test
