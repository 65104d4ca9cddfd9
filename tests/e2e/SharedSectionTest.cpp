// The named shared section holds the monitor's settings block while it runs,
// filled from config.ini and the profiles.
#include <cstdint>
#include <cstring>

#include "MonitorTest.h"

namespace e2e {
namespace {

// The section must be at least this large. Windows maps whole 4,096-byte pages, so a view of
// 42,796 bytes spans 11 pages, 45,056 bytes, and the size check is a lower bound rather than an
// equality.
constexpr SIZE_T kBlockSize = 42796;
constexpr std::size_t kCurrentProfileOffset = 0;
constexpr std::size_t kFirstProfileNameOffset = 4;
constexpr std::size_t kMouseTypeOffset = 42284;

// Copying the bytes out avoids a misaligned or aliasing read through a cast pointer; the caller
// keeps offset + 4 inside the block.
std::int32_t Int32At(const unsigned char* block, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

struct SectionCase {
  const char* name;
  const char* config;
  std::int32_t currentProfile;
  std::int32_t mouseType;
};

void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.name; }

// With both keys missing, the block must hold -1 for each, not 0.
const SectionCase kSections[] = {
    {"ProfileTwo", "[Setting]\r\nCurrentProfile=2\r\nMouseType=7\r\n", 2, 7},
    {"NoEntries", "[Setting]\r\n", -1, -1},
};

class SharedSection : public MonitorTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SharedSection, HoldsTheBlockLoadedFromConfigIni) {
  folder.WriteConfig(GetParam().config);
  ChildProcess& monitor = StartMonitor();
  ASSERT_NE(WaitForMonitorWindow(monitor), nullptr);

  HANDLE lock = OpenMutexA(SYNCHRONIZE, FALSE, kSharedMutex);
  // A missing mutex is reported without stopping the test, so the section is still checked; that
  // is why the close at the end tests lock for null.
  EXPECT_NE(lock, nullptr) << kSharedMutex;
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedSection);
  ASSERT_NE(section, nullptr) << kSharedSection;
  const auto* block =
      static_cast<const unsigned char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(block, nullptr);
  // Zeroed first, so a failed query leaves RegionSize at 0 and the size check fails.
  MEMORY_BASIC_INFORMATION region = {};
  VirtualQuery(block, &region, sizeof region);
  EXPECT_GE(region.RegionSize, kBlockSize);

  EXPECT_EQ(Int32At(block, kCurrentProfileOffset), GetParam().currentProfile);
  EXPECT_EQ(Int32At(block, kMouseTypeOffset), GetParam().mouseType);
  // No profile files: profile 0 is the default profile, named after number 1.
  EXPECT_STREQ(reinterpret_cast<const char*>(block + kFirstProfileNameOffset), "Default1");

  UnmapViewOfFile(block);
  CloseHandle(section);
  if (lock != nullptr) CloseHandle(lock);
}

// Another program made a section of that name first, smaller than a block:
// the monitor starts and runs as without a section, and leaves its bytes be.
class ShortSharedSection : public MonitorTest {};

TEST_F(ShortSharedSection, IsLeftAloneAndTheMonitorRunsOn) {
  constexpr DWORD kShort = 4096;
  // Created before the monitor starts, so the name is already taken by a one-page section, too
  // small for the 42,796-byte block.
  HANDLE section =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kShort, kSharedSection);
  ASSERT_NE(section, nullptr);
  auto* bytes = static_cast<unsigned char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  // A nonzero fill makes a cleared or partly written section show up in the byte loop below.
  std::memset(bytes, 0x5A, kShort);

  folder.SetMousePresent(true);
  ChildProcess& monitor = StartMonitor();
  HWND window = WaitForMonitorWindow(monitor);
  ASSERT_NE(window, nullptr);
  // The default of -1 keeps a missing entry from passing as the awaited 1.
  EXPECT_TRUE(WaitFor([&] { return folder.ConfigInt("Setting", "Device", -1) == 1; }));
  for (UINT reload : {1224u, 1226u, 1227u}) PostMessageA(window, reload, 0, 0);
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &answer), 0u);
  EXPECT_TRUE(monitor.Running());
  for (DWORD i = 0; i < kShort; ++i) ASSERT_EQ(bytes[i], 0x5A) << "byte " << i;

  EXPECT_TRUE(CloseMonitor(monitor));
  EXPECT_EQ(monitor.ExitCode(), 0u);
  // The view and handle stay open until the monitor has ended, so the short section exists for its
  // whole run.
  UnmapViewOfFile(bytes);
  CloseHandle(section);
}

INSTANTIATE_TEST_SUITE_P(, SharedSection, ::testing::ValuesIn(kSections),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
