// Every message the monitor window accepts can come from any program, with
// any wParam and lParam. Each row of the message map gets every pair of a
// set of edge values; the monitor must not crash, write past a field (the
// sanitizer builds), change a profile file, or start or end itself twice.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/unit/MonitorFixture.h"

namespace monitor_test {
namespace {

const plat::WParam kEdgeValues[] = {0,          1,          2,           0x7F,
                                    0xFF,       0x100,      0xFFFF,      0x10000,
                                    0x7FFFFFFF, 0x80000000, 0xFFFFFFFFu, ~plat::WParam{0}};

struct HostileCase {
  const char* name;
  std::uint32_t message;   // 0: the registered message of `registered`
  const char* registered;  // the name of a registered message
  bool endsTheMonitor;     // some values end it by design (exit, end of session)
  bool onlyFromTheSystem;  // dropped whatever it carries
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase kRows[] = {
    {"Create", msg::kCreate, nullptr, false, true},
    {"Destroy", msg::kDestroy, nullptr, false, true},
    {"Timer", msg::kTimer, nullptr, false, false},
    {"CustomizerApply", msg::kCustomizerApplyAll, nullptr, false, false},
    {"CustomizerReload", msg::kCustomizerReload, nullptr, false, false},
    {"CustomizerReloadAndApply", msg::kCustomizerReloadAndApply, nullptr, false, false},
    {"CustomizerNotice", msg::kCustomizerNotice, nullptr, false, false},
    {"Systray", msg::kSystray, nullptr, false, false},
    {"DeviceArrival", msg::kDeviceArrival, nullptr, false, false},
    {"DeviceEvent", msg::kDeviceEvent, nullptr, false, false},
    {"Command", msg::kCommand, nullptr, true, false},
    {"QueryEndSession", msg::kQueryEndSession, nullptr, false, false},
    {"EndSession", msg::kEndSession, nullptr, true, false},
    {"TaskbarCreated", 0, names::kTaskbarCreated, false, false},
};

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class HostileMessagesTest : public MonitorTest, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    WriteFile("config.ini", "[Setting]\r\nCurrentProfile=1\r\n");
    for (int i = 0; i < kProfileCount; ++i) {
      WriteFile("config/Default" + std::to_string(i) + ".gmp",
                "[Setting]\r\nProFileName=P" + std::to_string(i) +
                    "\r\nCpiStep=" + std::to_string(i) + "\r\nKey3=garbage\r\n");
    }
    Start();
    world.windows.AdvanceTime(200);
    ASSERT_TRUE(WaitForLine(ActiveProfileCommand(1)));
  }

  std::vector<std::string> ProfileFiles() {
    std::vector<std::string> files;
    for (int i = 0; i < kProfileCount; ++i) {
      files.push_back(FileBytes(folder + "config/Default" + std::to_string(i) + ".gmp"));
    }
    return files;
  }
};

TEST_P(HostileMessagesTest, AnyParametersFromAnyProgramAreSafe) {
  const HostileCase& row = GetParam();
  const std::uint32_t message =
      row.registered != nullptr ? world.windows.RegisterMessage(row.registered) : row.message;
  const std::vector<std::string> before = ProfileFiles();
  const plat::WindowHandle window = Handle();
  world.log.Clear();

  for (plat::WParam wParam : kEdgeValues) {
    for (plat::WParam lParam : kEdgeValues) {
      world.windows.Post(window, message, wParam, static_cast<plat::LParam>(lParam));
      world.windows.AdvanceTime(1);  // a due timer may fire in between
    }
  }
  // Let the uploads and macros that the messages asked for run out.
  world.windows.AdvanceTime(5000);

  EXPECT_EQ(ProfileFiles(), before);
  if (row.onlyFromTheSystem) {
    // Nothing reached the window: it started once and runs on.
    for (const std::string& line : world.log.Lines()) {
      for (const char* step :
           {"CoInitialize", "CoUninitialize", "LoadLibrary", "FreeLibrary", "CreateMutex",
            "StartThread", "JoinThread", "Driver", "NotifyIcon"}) {
        EXPECT_NE(line.rfind(step, 0), 0u) << line;
      }
    }
    EXPECT_EQ(world.threads.OpenHandles(), 2u);
  }
  if (!row.endsTheMonitor) {
    EXPECT_TRUE(world.windows.Exists(window));
  }
}

INSTANTIATE_TEST_SUITE_P(, HostileMessagesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

// WM_COPYDATA carries a pointer, which the system fills in for the sender: a
// record of any size and any bytes, or none.
TEST_F(MonitorTest, CopyDataOfAnySizeAndContentIsSafe) {
  WriteFile("config.ini", "[Setting]\r\nCurrentProfile=0\r\n");
  WriteFile("config/Default0.gmp", "[Setting]\r\nProFileName=P0\r\n");
  Start();
  const std::string profileBefore = FileBytes(folder + "config/Default0.gmp");
  for (std::uint32_t size : {0u, 1u, 150u, 151u, 152u, 4096u}) {
    for (const char fill : {'\0', '\xFF', '\n', '='}) {
      std::vector<char> bytes(size, fill);
      plat::CopyDataView view{~std::uintptr_t{0}, size, size == 0 ? nullptr : bytes.data()};
      Send(msg::kCopyData, ~plat::WParam{0}, reinterpret_cast<plat::LParam>(&view));
    }
  }
  plat::CopyDataView noData{0, 151, nullptr};
  Send(msg::kCopyData, 0, reinterpret_cast<plat::LParam>(&noData));
  Send(msg::kCopyData, 0, 0);  // no record at all

  EXPECT_EQ(FileBytes(folder + "config/Default0.gmp"), profileBefore);
  // The text stays one value of its own key: config.ini keeps one section
  // "Setting" with its current profile.
  EXPECT_EQ(ConfigValue("Setting", "CurrentProfile"), "0");
  const std::string config = FileBytes(folder + "config.ini");
  EXPECT_EQ(config.find("\n="), std::string::npos) << config;
}

}  // namespace
}  // namespace monitor_test
