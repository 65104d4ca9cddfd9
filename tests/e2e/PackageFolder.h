// The program folder unpacked from the release ZIP, which the package test
// (tests/package/test_package.sh) names in QMX_PACKAGE_FOLDER; the empty
// text when the tests run without it.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

inline std::string PackageFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("QMX_PACKAGE_FOLDER", path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

constexpr char kNoPackageFolder[] =
    "no unpacked release ZIP: tests/package/test_package.sh runs this test";

}  // namespace e2e
