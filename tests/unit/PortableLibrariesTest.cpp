/*
 * Checks how plat::PortableLibraries hands out modules, strings and symbols. A test registers a
 * module under a path with its exports and string table, loads that path to get a handle, and then
 * asks through the handle. A load of an unknown path gives handle 0, and loads of a known one are
 * counted until as many frees have been made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/portable/PortableLibraries.h"

namespace {

int Export() { return 1; }

TEST(PortableLibraries, LoadStringCutsToTheBufferAndAlwaysTerminates) {
  plat::PortableLibraries libraries;
  libraries.AddModule("C:\\app\\lan.dll", {}, {{1003, "Exit"}});
  const plat::ModuleHandle module = libraries.Load("C:\\app\\lan.dll");
  ASSERT_NE(module, 0u);

  struct Case {
    std::uint32_t id;
    std::size_t size;
    const char* text;
    std::size_t copied;
  };
  // The size includes the terminating zero: with 4 bytes only "Exi" fits and 3 is returned, with 5
  // the whole word fits. Id 1004 is not in the table, which gives 0 and an empty string.
  const std::vector<Case> cases = {
      {1003, 260, "Exit", 4}, {1003, 5, "Exit", 4}, {1003, 4, "Exi", 3},
      {1003, 1, "", 0},       {1004, 260, "", 0},
  };
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const Case& c = cases[row];
    std::vector<char> buffer(c.size + 1, 'x');  // one guard byte past the given size
    EXPECT_EQ(libraries.LoadString(module, c.id, buffer.data(), c.size), c.copied) << row;
    EXPECT_STREQ(buffer.data(), c.text) << row;
    EXPECT_EQ(buffer[c.size], 'x') << row;
  }
}

TEST(PortableLibraries, ModuleIsFoundAsWindowsFindsItAndUnloadedWhenFreedAsOften) {
  plat::PortableLibraries libraries;
  libraries.AddModule("C:\\app\\hiddriver.dll", {{"SetFeature", reinterpret_cast<void*>(&Export)}});
  EXPECT_EQ(libraries.Load("C:\\app\\missing.dll"), 0u);
  // A doubled backslash and other letter case still lead to the registered module.
  const plat::ModuleHandle first = libraries.Load("C:\\app\\\\HIDDRIVER.dll");
  const plat::ModuleHandle second = libraries.Load("C:\\app\\hiddriver.dll");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(libraries.Symbol(first, "SetFeature"), reinterpret_cast<void*>(&Export));
  EXPECT_EQ(libraries.Symbol(first, "WriteUSB"), nullptr);

  libraries.Free(first);
  // Two loads were made and one free, so one reference is left.
  EXPECT_TRUE(libraries.IsLoaded("C:\\app\\hiddriver.dll"));
  libraries.Free(second);
  EXPECT_FALSE(libraries.IsLoaded("C:\\app\\hiddriver.dll"));
  EXPECT_EQ(libraries.Symbol(first, "SetFeature"), nullptr);
}

}  // namespace
