// The in-memory registry has to behave like advapi32 where the tests of its
// callers depend on it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/portable/MemoryRegistry.h"

namespace {

using plat::KeyHandle;
using plat::MemoryRegistry;
using plat::RegistryRoot;

// Pins down the parts of the in-memory registry that its callers rely on: names matched without
// regard to case, handles that die when closed, the size rules of value reads, and failures
// switched on for a test. Each test builds its own MemoryRegistry, so no key, handle or failure
// carries over. Values are seeded by root and path, then read or written through a handle that
// OpenKey or CreateKey fills in.
TEST(MemoryRegistry, KeysAndValueNamesIgnoreCaseButRootsDoNot) {
  MemoryRegistry registry;
  registry.SetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed", "1");

  KeyHandle key = 0;
  ASSERT_TRUE(registry.OpenKey(RegistryRoot::CurrentUser, "CONTROL PANEL\\mouse", 0, key));
  char buffer[8] = {};
  std::uint32_t size = sizeof buffer;
  ASSERT_TRUE(registry.QueryValue(key, "mousespeed", buffer, size));
  // size goes in as the capacity, 8, and comes back as the bytes stored: the character 1 and its
  // terminator.
  EXPECT_EQ(size, 2u);
  EXPECT_STREQ(buffer, "1");

  KeyHandle other = 0;
  EXPECT_FALSE(registry.OpenKey(RegistryRoot::LocalMachine, "Control Panel\\Mouse", 0, other));
  // The parent was never added by itself; setting a value below it has to create it too.
  EXPECT_TRUE(registry.KeyExists(RegistryRoot::CurrentUser, "Control Panel"));
}

TEST(MemoryRegistry, AClosedHandleCanNoLongerBeUsed) {
  MemoryRegistry registry;
  registry.SetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed", "1");
  KeyHandle key = 0;
  ASSERT_TRUE(registry.CreateKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse", key));
  registry.CloseKey(key);

  char buffer[8] = {};
  std::uint32_t size = sizeof buffer;
  EXPECT_FALSE(registry.QueryValue(key, "MouseSpeed", buffer, size));
  EXPECT_FALSE(registry.SetStringValue(key, "MouseSpeed", "2", 2));
  // This read goes by root and path, so it needs no handle. It shows that the refused write
  // changed nothing and that CreateKey on an existing key kept its value.
  EXPECT_EQ(registry.GetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed"),
            "1");
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST(MemoryRegistry, AValueTooLargeFailsWithTheSizeNeededAndSpoilsTheBuffer) {
  MemoryRegistry registry;
  registry.SetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed", "123456");
  KeyHandle key = 0;
  ASSERT_TRUE(registry.OpenKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse", 0, key));

  char buffer[5] = {};
  std::uint32_t size = 4;
  // "123456" takes 7 bytes with its terminator, but size offers only 4. The read fails, yet it has
  // already overwritten those 4 bytes and left them without a terminator.
  EXPECT_FALSE(registry.QueryValue(key, "MouseSpeed", buffer, size));
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::memcmp(buffer, "1234", 4), 0);
  EXPECT_EQ(buffer[4], '\0');  // nothing past the capacity
}

TEST(MemoryRegistry, SwitchedOnFailuresAffectOnlyTheirKeyOrValue) {
  MemoryRegistry registry;
  registry.AddKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse");
  registry.FailOpen("control panel\\mouse");
  registry.FailCreate("Control Panel\\Desktop");
  registry.FailSetValue("MouseSpeed");

  KeyHandle key = 0;
  // The failure was set with a lower-case path and still matches. It blocks OpenKey alone:
  // CreateKey on the same key succeeds below and supplies the handle for the value checks.
  EXPECT_FALSE(registry.OpenKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse", 0, key));
  EXPECT_FALSE(registry.CreateKey(RegistryRoot::CurrentUser, "Control Panel\\Desktop", key));
  ASSERT_TRUE(registry.CreateKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse", key));
  EXPECT_FALSE(registry.SetStringValue(key, "MouseSpeed", "1", 2));
  EXPECT_TRUE(registry.SetStringValue(key, "MouseThreshold1", "1", 2));
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::CurrentUser, "Control Panel\\Desktop"));
}

}  // namespace
