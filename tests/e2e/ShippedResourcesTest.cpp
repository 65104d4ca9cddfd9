// What Windows shows about the shipped programs, read back from the files of
// the release package: the version resource through GetFileVersionInfoA and
// VerQueryValueA, the application manifest, and the monitor's icon group.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files.h"
#include "PackageFolder.h"

namespace e2e {
namespace {

// The file name serves twice: it locates the program in the package and is the OriginalFilename
// its version resource must carry.
struct ShippedProgram {
  const char* file;
  const char* description;
};

// The profile tool is tested only in builds that define MONITOR_SHIPS_QMXPROFILE; otherwise its
// absence from the package is no failure.
const ShippedProgram kShippedPrograms[] = {
    {"monitor.exe", "QMX mouse monitor"},
#ifdef MONITOR_SHIPS_QMXPROFILE
    {"qmxprofile.exe", "QMX mouse profile tool"},
#endif
};

void PrintTo(const ShippedProgram& program, std::ostream* out) { *out << program.file; }

constexpr char kProductName[] = "QMX Mouse Monitor";
constexpr char kCopyright[] = "Copyright (C) 2026 the QMX Mouse Monitor developers";

// Windows 7, 8, 8.1, and 10 and 11.
const char* const kSupportedOsIds[] = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};

// Reads the whole version resource once and answers queries from that copy. An empty data_ is the
// one sign of failure, whether the size query or the read failed. The pointer from Fixed() points
// into data_, so it must not outlive the object.
class VersionInfo {
 public:
  explicit VersionInfo(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
  }

  bool Present() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() const {
    void* value = nullptr;
    UINT length = 0;
    if (!Present() || !VerQueryValueA(data_.data(), "\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
      return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // The string of the first translation the resource lists; empty if none.
  std::string String(const char* name) const {
    void* value = nullptr;
    UINT length = 0;
    // One translation is two 16-bit words, language then code page, so fewer than 4 bytes cannot
    // hold an entry.
    if (!Present() ||
        !VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &value, &length) ||
        length < 4) {
      return "";
    }
    const WORD* translation = static_cast<const WORD*>(value);
    char query[64];
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\FileVersion. The
    // longest name asked for here, OriginalFilename, makes 41 characters, which fits the 64-byte
    // buffer; a much longer name would be cut and not found.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                  translation[1], name);
    if (!VerQueryValueA(data_.data(), query, &value, &length) || length == 0) return "";
    return static_cast<const char*>(value);
  }

 private:
  // VerQueryValueA writes into the block, so it is not const to Win32.
  mutable std::vector<char> data_;
};

struct Version {
  unsigned major = 0, minor = 0, patch = 0;
};

// Parts that sscanf cannot read stay 0, so a version text of "1.2" gives 1, 2, 0.
Version ProjectVersion() {
  Version v;
  std::sscanf(MONITOR_VERSION, "%u.%u.%u", &v.major, &v.minor, &v.patch);
  return v;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  // An integer ID arrives in the pointer value itself and must not be read as a string: ID 128
  // becomes "128". Names are copied, since the pointer is only good during the callback.
  reinterpret_cast<std::vector<std::string>*>(names)->push_back(
      IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name);
  // Returning FALSE would end the enumeration after the first name and hide a second resource.
  return TRUE;
}

// The names of the file's resources of this type, as decimal IDs or names.
std::vector<std::string> ResourceNames(const std::string& path, LPCSTR type) {
  std::vector<std::string> names;
  // Loading as a data file runs none of the program's code and resolves no imports. A file that
  // fails to load gives an empty list, the same as one without such resources.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return names;
  EnumResourceNamesA(module, type, &CollectName, reinterpret_cast<LONG_PTR>(&names));
  FreeLibrary(module);
  return names;
}

// The manifest Windows reads when it starts the program: RT_MANIFEST 1.
std::string Manifest(const std::string& path) {
  std::string text;
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return text;
  // Type 24 is RT_MANIFEST, written as a number to get the narrow-character form whatever the
  // UNICODE setting.
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes != nullptr) {
    // Resource data has no terminating zero, so the length comes from SizeofResource. The copy
    // must be made before FreeLibrary unmaps the bytes.
    text.assign(static_cast<const char*>(bytes), SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return text;
}

// The files of the unpacked package; a test without one is skipped.
class ShippedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so File() is not called with an empty
    // folder.
    folder_ = PackageFolder();
    if (folder_.empty()) GTEST_SKIP() << kNoPackageFolder;
  }

  std::string File(const char* name) const { return JoinPath(folder_, name); }

 private:
  std::string folder_;
};

class ShippedResources : public ShippedFiles,
                         public ::testing::WithParamInterface<ShippedProgram> {};
class ShippedMonitor : public ShippedFiles {};

TEST_P(ShippedResources, VersionResourceCarriesTheProjectVersionAndNames) {
  const std::string path = File(GetParam().file);
  ASSERT_TRUE(FileExists(path)) << path;
  const VersionInfo info(path);
  ASSERT_TRUE(info.Present()) << "no version resource in " << path;
  const VS_FIXEDFILEINFO* fixed = info.Fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const Version v = ProjectVersion();
  // Each DWORD packs two 16-bit parts: version 1.2.3 must read 0x00010002 here and 0x00030000 in
  // the low half, which also requires the fourth part to be 0.
  EXPECT_EQ(fixed->dwFileVersionMS, (v.major << 16) | v.minor);
  EXPECT_EQ(fixed->dwFileVersionLS, v.patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, (v.major << 16) | v.minor);
  EXPECT_EQ(fixed->dwProductVersionLS, v.patch << 16);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(info.String("FileVersion"), MONITOR_VERSION);
  EXPECT_EQ(info.String("ProductVersion"), MONITOR_VERSION);
  EXPECT_EQ(info.String("FileDescription"), GetParam().description);
  EXPECT_EQ(info.String("ProductName"), kProductName);
  EXPECT_EQ(info.String("OriginalFilename"), GetParam().file);
  EXPECT_EQ(info.String("LegalCopyright"), kCopyright);
}

// Without requestedExecutionLevel, Windows redirects the programs' writes
// under Program Files to the VirtualStore, as it does the companions' writes,
// so that they all see the same config.ini and profiles.
TEST_P(ShippedResources, ManifestLeavesTheExecutionLevelOutOnWindows7To11WithTheSystemCodePage) {
  const std::string path = File(GetParam().file);
  ASSERT_TRUE(FileExists(path)) << path;
  // Comparing the whole list also rejects extras: manifests 1 and 2 would give two entries and
  // fail.
  EXPECT_EQ(ResourceNames(path, MAKEINTRESOURCEA(24)), std::vector<std::string>{"1"})
      << "one manifest, the one Windows reads when it starts the program";
  const std::string manifest = Manifest(path);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << path;
  // The tag is left unclosed in the search text so that it matches whatever attributes follow.
  EXPECT_EQ(manifest.find("<requestedExecutionLevel"), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("<trustInfo"), std::string::npos) << manifest;
  for (const char* id : kSupportedOsIds) {
    // This is a plain text search, not XML parsing: a space before the closing slash or single
    // quotes around the ID would fail.
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos)
        << id << " missing in\n"
        << manifest;
  }
  EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos) << manifest;
}

TEST_F(ShippedMonitor, IconGroup128IsTheOnlyIconGroup) {
  const std::string path = File("monitor.exe");
  ASSERT_TRUE(FileExists(path)) << path;
  // Type 14 is RT_GROUP_ICON; the ID is compared in the decimal form that CollectName produces.
  EXPECT_EQ(ResourceNames(path, MAKEINTRESOURCEA(14)), std::vector<std::string>{"128"});
}

INSTANTIATE_TEST_SUITE_P(, ShippedResources, ::testing::ValuesIn(kShippedPrograms),
                         [](const ::testing::TestParamInfo<ShippedProgram>& info) {
                           std::string name = info.param.file;
                           // Test names may not contain a dot, so "monitor.exe" becomes "monitor".
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace e2e
