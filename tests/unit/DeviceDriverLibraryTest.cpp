/*
 * Checks DriverLibrary, which loads the driver DLL and forwards calls to its exports, and the
 * connect and close sequences built on it. A fake library loader hands out plain functions that
 * log their name and arguments in one shared list, so tests compare whole call sequences as text.
 * Plain functions cannot carry state, so the log and the adjustable result are globals, which the
 * fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/DriverLibrary.h"

namespace {

// What the stand-in exports were called with, in order.
std::vector<std::string> g_exportCalls;
// Returned by FakeOpenReportDevice. ConnectDevice takes 0 as no mouse and any other value as a
// mouse present.
int g_reportDeviceResult = 1;
// Kept only to compare addresses. The buffer behind it may be gone once the call has returned, so
// it must not be read through.
const std::uint8_t* g_lastBuffer = nullptr;

void Record(std::string call) { g_exportCalls.push_back(std::move(call)); }

// Apart from Open_ReportDevice, whose result is adjustable, the fakes return different numbers
// from 11 to 21, so a member bound to the wrong export gives itself away.
int PLAT_STDCALL FakeSetVidPid(int vendorId, int productId) {
  Record("Set_VIDPID " + std::to_string(vendorId) + " " + std::to_string(productId));
  return 11;
}
int PLAT_STDCALL FakeOpenDevMonitor(void* window, unsigned eventMessage, unsigned arrivalMessage) {
  // The handle is logged as a decimal number, so 0x1234 appears as 4660.
  Record("Open_DevMonitor " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) + " " +
         std::to_string(eventMessage) + " " + std::to_string(arrivalMessage));
  return 12;
}
int PLAT_STDCALL FakeOpenFeatureDevice() {
  Record("Open_FeatureDevice");
  return 13;
}
int PLAT_STDCALL FakeCloseFeatureDevice() {
  Record("Close_FeatureDevice");
  return 14;
}
int PLAT_STDCALL FakeOpenReportDevice() {
  Record("Open_ReportDevice");
  return g_reportDeviceResult;
}
int PLAT_STDCALL FakeCloseReportDevice() {
  Record("Close_ReportDevice");
  return 16;
}
// Writes the bytes in decimal, each after a space: 0x88 becomes " 136".
std::string Hex(const unsigned char* buffer, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += " " + std::to_string(buffer[i]);
  return text;
}
int PLAT_STDCALL FakeSetFeature(unsigned char* buffer, int length) {
  // Logged before the buffer is changed below, so that the log shows the bytes as they were passed
  // in.
  Record("SetFeature" + Hex(buffer, length));
  g_lastBuffer = buffer;
  buffer[0] = 0xAA;  // the library may write into what it is given
  return 17;
}
int PLAT_STDCALL FakeWriteUsb(unsigned char* buffer, int length) {
  // Reads the byte at length - 1, so the length must be at least 1.
  Record("WriteUSB " + std::to_string(length) + " first " + std::to_string(buffer[0]) + " last " +
         std::to_string(buffer[length - 1]));
  g_lastBuffer = buffer;
  return 18;
}
int PLAT_STDCALL FakeGetFeature(unsigned char*, int length) {
  Record("GetFeature " + std::to_string(length));
  return 19;
}
int PLAT_STDCALL FakeReadUsb(unsigned char*, int length) {
  Record("ReadUSB " + std::to_string(length));
  return 20;
}
int PLAT_STDCALL FakeCloseDevMonitor() {
  Record("Close_DevMonitor");
  return 21;
}

// Serves both as the symbol table of the fake library and as the list of names that the
// missing-export test leaves out one at a time.
const std::map<std::string, void*>& AllExports() {
  static const std::map<std::string, void*> exports = {
      {"Set_VIDPID", reinterpret_cast<void*>(&FakeSetVidPid)},
      {"Open_DevMonitor", reinterpret_cast<void*>(&FakeOpenDevMonitor)},
      {"Open_FeatureDevice", reinterpret_cast<void*>(&FakeOpenFeatureDevice)},
      {"Close_FeatureDevice", reinterpret_cast<void*>(&FakeCloseFeatureDevice)},
      {"Open_ReportDevice", reinterpret_cast<void*>(&FakeOpenReportDevice)},
      {"Close_ReportDevice", reinterpret_cast<void*>(&FakeCloseReportDevice)},
      {"SetFeature", reinterpret_cast<void*>(&FakeSetFeature)},
      {"WriteUSB", reinterpret_cast<void*>(&FakeWriteUsb)},
      {"GetFeature", reinterpret_cast<void*>(&FakeGetFeature)},
      {"ReadUSB", reinterpret_cast<void*>(&FakeReadUsb)},
      {"Close_DevMonitor", reinterpret_cast<void*>(&FakeCloseDevMonitor)},
  };
  return exports;
}

// One library file, found when `present`; its exports are the stand-ins
// above minus `missing`.
class FakeLibraries : public plat::Libraries {
 public:
  plat::ModuleHandle Load(const char* path) override {
    // The path is noted even when the load is about to fail; 0 is the handle for failure.
    loadedPaths.push_back(path);
    return present ? kModule : 0;
  }
  void* Symbol(plat::ModuleHandle module, const char* name) override {
    // Lookups must use the handle that Load returned.
    EXPECT_EQ(module, kModule);
    if (missing.count(name) != 0) return nullptr;
    const auto found = AllExports().find(name);
    return found == AllExports().end() ? nullptr : found->second;
  }
  void Free(plat::ModuleHandle module) override { freed.push_back(module); }
  std::size_t LoadString(plat::ModuleHandle, std::uint32_t, char* buffer, std::size_t) override {
    buffer[0] = '\0';
    return 0;
  }

  // Nonzero, because 0 stands for a failed load.
  static constexpr plat::ModuleHandle kModule = 0x4000;
  bool present = true;
  std::set<std::string> missing;
  std::vector<std::string> loadedPaths;
  // Gets one entry per Free call, so freeing twice shows up as two entries.
  std::vector<plat::ModuleHandle> freed;
};

class DriverLibraryTest : public testing::Test {
 protected:
  DriverLibraryTest() {
    g_exportCalls.clear();
    g_reportDeviceResult = 1;
    g_lastBuffer = nullptr;
  }

  // Every member once; none may reach an export of an unbound library.
  void CallEveryMember() {
    // The fakes return nonzero values, so a 0 from every member means that no export was reached.
    std::uint8_t buffer[64] = {};
    EXPECT_EQ(driver_.Set_VIDPID(1, 2), 0);
    EXPECT_EQ(driver_.Open_DevMonitor(5, 1325, 1326), 0);
    EXPECT_EQ(driver_.Open_FeatureDevice(), 0);
    EXPECT_EQ(driver_.Close_FeatureDevice(), 0);
    EXPECT_EQ(driver_.Open_ReportDevice(), 0);
    EXPECT_EQ(driver_.Close_ReportDevice(), 0);
    EXPECT_EQ(driver_.SetFeature(buffer, 8), 0);
    EXPECT_EQ(driver_.WriteUSB(buffer, 64), 0);
    EXPECT_EQ(driver_.GetFeature(buffer, 8), 0);
    EXPECT_EQ(driver_.ReadUSB(buffer, 64), 0);
    EXPECT_EQ(driver_.Close_DevMonitor(), 0);
  }

  // Declared before driver_ and so destroyed after it. The destructor of DriverLibrary calls Free
  // on the loader, which must still exist then.
  FakeLibraries libraries_;
  DriverLibrary driver_;
};

TEST_F(DriverLibraryTest, LoadsFromTheProgramFolder) {
  EXPECT_TRUE(driver_.Load(libraries_, "C:\\Tools\\Mouse\\"));
  // The file name is appended directly to the folder, so the caller supplies the closing
  // backslash.
  EXPECT_EQ(libraries_.loadedPaths, (std::vector<std::string>{"C:\\Tools\\Mouse\\hiddriver.dll"}));
  EXPECT_TRUE(driver_.Bound());
}

TEST_F(DriverLibraryTest, AnyMissingExportLeavesNothingBound) {
  for (const auto& entry : AllExports()) {
    const std::string& name = entry.first;
    // Each name gets its own loader and driver, so the list of freed handles covers one failed
    // load only.
    FakeLibraries libraries;
    libraries.missing = {name};
    DriverLibrary driver;
    EXPECT_FALSE(driver.Load(libraries, "")) << name;
    EXPECT_FALSE(driver.Bound()) << name;
    // The library was found, so a failed lookup has to give its handle back at once, before the
    // driver is destroyed.
    EXPECT_EQ(libraries.freed, (std::vector<plat::ModuleHandle>{FakeLibraries::kModule})) << name;
    EXPECT_FALSE(ConnectDevice(driver, 5, 0x04D9, 0xA118)) << name;
    CloseDevice(driver);
    EXPECT_EQ(g_exportCalls, (std::vector<std::string>{})) << name;
  }
}

TEST_F(DriverLibraryTest, WithoutTheLibraryFileNothingIsCalled) {
  libraries_.present = false;
  EXPECT_FALSE(driver_.Load(libraries_, ""));
  EXPECT_FALSE(driver_.Bound());
  // A failed load gives no handle, so there is nothing to free.
  EXPECT_TRUE(libraries_.freed.empty());
  CallEveryMember();
  EXPECT_FALSE(ConnectDevice(driver_, 5, 1, 2));
  EXPECT_TRUE(g_exportCalls.empty());
}

TEST_F(DriverLibraryTest, ConnectRunsTheStartUpSequence) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  const plat::WindowHandle window = 0x1234;
  EXPECT_TRUE(ConnectDevice(driver_, window, 0x04D9, 0xA118));
  // 0x04D9 is 1241 and 0xA118 is 41240. The message numbers 1325 and 1326 come from ConnectDevice,
  // not from its caller.
  EXPECT_EQ(g_exportCalls,
            (std::vector<std::string>{"Set_VIDPID 1241 41240", "Open_DevMonitor 4660 1325 1326",
                                      "Open_FeatureDevice", "Open_ReportDevice"}));
}

TEST_F(DriverLibraryTest, ConnectReportsAnAbsentMouse) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  g_reportDeviceResult = 0;
  EXPECT_FALSE(ConnectDevice(driver_, 1, 2, 3));
  g_reportDeviceResult = -1;  // any nonzero result means present
  EXPECT_TRUE(ConnectDevice(driver_, 1, 2, 3));
}

TEST_F(DriverLibraryTest, CloseDeviceClosesInOrder) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  // No connect comes first: the three close exports are called whether or not anything was opened.
  CloseDevice(driver_);
  EXPECT_EQ(g_exportCalls, (std::vector<std::string>{"Close_FeatureDevice", "Close_ReportDevice",
                                                     "Close_DevMonitor"}));
}

TEST_F(DriverLibraryTest, EachMemberReturnsItsExportsResult) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  std::uint8_t buffer[64] = {};
  EXPECT_EQ(driver_.Set_VIDPID(1, 2), 11);
  EXPECT_EQ(driver_.Open_DevMonitor(5, 1325, 1326), 12);
  EXPECT_EQ(driver_.Open_FeatureDevice(), 13);
  EXPECT_EQ(driver_.Close_FeatureDevice(), 14);
  EXPECT_EQ(driver_.Close_ReportDevice(), 16);
  EXPECT_EQ(driver_.SetFeature(buffer, 8), 17);
  EXPECT_EQ(driver_.WriteUSB(buffer, 64), 18);
  EXPECT_EQ(driver_.GetFeature(buffer, 8), 19);
  EXPECT_EQ(driver_.ReadUSB(buffer, 64), 20);
  EXPECT_EQ(driver_.Close_DevMonitor(), 21);
}

TEST_F(DriverLibraryTest, WritesPassACopyOfTheCallersBytes) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  const std::uint8_t command[8] = {1, 0x88, 0, 0, 0, 0, 0, 0x76};
  driver_.SetFeature(command, 8);
  // The fake writes 0xAA into the buffer it receives. A different address and an unchanged first
  // byte show that the caller's array was not handed over.
  EXPECT_NE(g_lastBuffer, command);
  EXPECT_EQ(command[0], 1);
  std::uint8_t packet[64] = {};
  packet[0] = 7;
  packet[63] = 9;
  driver_.WriteUSB(packet, 64);
  EXPECT_EQ(g_exportCalls, (std::vector<std::string>{"SetFeature 1 136 0 0 0 0 0 118",
                                                     "WriteUSB 64 first 7 last 9"}));
}

TEST_F(DriverLibraryTest, WriteLongerThanAPacketIsRefused) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  std::uint8_t buffer[65] = {};
  // 65 is one byte more than a packet. Both this and the negative length below return 0 without
  // reaching an export.
  EXPECT_EQ(driver_.WriteUSB(buffer, 65), 0);
  EXPECT_EQ(driver_.SetFeature(buffer, -1), 0);
  EXPECT_TRUE(g_exportCalls.empty());
}

TEST_F(DriverLibraryTest, UnloadFreesOnceAndUnbinds) {
  ASSERT_TRUE(driver_.Load(libraries_, ""));
  driver_.Unload();
  // The second call must do nothing, as the handle has already been given back.
  driver_.Unload();
  EXPECT_EQ(libraries_.freed, (std::vector<plat::ModuleHandle>{FakeLibraries::kModule}));
  EXPECT_FALSE(driver_.Bound());
  CallEveryMember();
  EXPECT_TRUE(g_exportCalls.empty());
}

TEST_F(DriverLibraryTest, DestructionFreesTheLibrary) {
  {
    // The inner scope destroys the driver before the check, while libraries_ is still there to
    // receive the Free call.
    DriverLibrary driver;
    ASSERT_TRUE(driver.Load(libraries_, ""));
  }
  EXPECT_EQ(libraries_.freed, (std::vector<plat::ModuleHandle>{FakeLibraries::kModule}));
}

}  // namespace
