/*
 * Checks RegistryKey against an in-memory registry whose calls are written to a log. A test
 * prepares keys, values or forced failures, opens a path through RegistryKey, and then looks at
 * the return value, the log lines, the stored bytes or the number of open handles. Return values
 * are 1 for success and 0 for failure. Together the tests fix how a path is split into root and
 * subkey, when a key is created or closed, and what a read leaves in the caller's buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/portable/CallLog.h"
#include "platform/portable/MemoryRegistry.h"
#include "pointer/RegistryKey.h"

namespace {

using plat::MemoryRegistry;
using plat::RegistryRoot;

// The member order matters: the registry holds a pointer to the log and the key refers to the
// registry. Destruction runs in reverse, so the key can still close its handle while the registry
// and log exist.
class RegistryKeyTest : public ::testing::Test {
 protected:
  plat::CallLog log;
  MemoryRegistry registry{&log};
  RegistryKey key{registry};
};

struct PathCase {
  const char* path;
  const char* openedAs;  // the RegOpenKey line expected
};

// GoogleTest finds this overload by argument-dependent lookup and shows the path as the parameter
// of a test.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

class RegistryKeyPathTest : public RegistryKeyTest,
                            public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryKeyPathTest, OpensTheKeyBelowTheNamedRoot) {
  registry.AddKey(RegistryRoot::CurrentUser, "Control Panel\\Mouse");
  registry.AddKey(RegistryRoot::LocalMachine,
                  "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command");
  // A key under HKEY_LOCAL_MACHINE whose first component is a root name plus one letter; matching
  // the root by prefix would send the open to the wrong place.
  registry.AddKey(RegistryRoot::LocalMachine, "HKEY_CURRENT_USERS\\Control Panel");
  registry.AddKey(RegistryRoot::CurrentConfig, "System");
  registry.AddKey(RegistryRoot::ClassesRoot, ".txt");

  EXPECT_EQ(key.Open(GetParam().path, kKeyAllAccess), 1);
  // A single line also proves that the open succeeded at once, without falling back to
  // RegCreateKey. The log shows the root in upper case whatever case the path used.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{GetParam().openedAs});
}

INSTANTIATE_TEST_SUITE_P(
    RootNames, RegistryKeyPathTest,
    ::testing::Values(
        PathCase{"HKEY_CURRENT_USER\\Control Panel\\Mouse",
                 "RegOpenKey HKEY_CURRENT_USER Control Panel\\Mouse"},
        PathCase{"hkey_current_user\\Control Panel\\Mouse",
                 "RegOpenKey HKEY_CURRENT_USER Control Panel\\Mouse"},
        PathCase{"hKey_Current_Config\\System", "RegOpenKey HKEY_CURRENT_CONFIG System"},
        PathCase{"hkey_classes_root\\.txt", "RegOpenKey HKEY_CLASSES_ROOT .txt"},
        PathCase{
            "Hkey_Local_Machine\\SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command",
            "RegOpenKey HKEY_LOCAL_MACHINE SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command"},
        // Any other first component is part of a path below HKEY_LOCAL_MACHINE.
        PathCase{
            "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command",
            "RegOpenKey HKEY_LOCAL_MACHINE SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command"},
        PathCase{"HKEY_CURRENT_USERS\\Control Panel",
                 "RegOpenKey HKEY_LOCAL_MACHINE HKEY_CURRENT_USERS\\Control Panel"}));

TEST_F(RegistryKeyTest, LowerCaseRootNameWritesTheSameKey) {
  // No key was added, so Open creates it under the lower-case path. The lookup below uses mixed
  // case and has to find the same key.
  ASSERT_EQ(key.Open("hkey_current_user\\control panel\\mouse", kKeyAllAccess), 1);
  ASSERT_EQ(key.WriteString("MouseSpeed", "1"), 1);
  EXPECT_EQ(registry.GetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed"),
            "1");
}

TEST_F(RegistryKeyTest, ReadsTheDefaultValueOfThePlayerCommandKey) {
  const char* path = "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";
  registry.SetString(RegistryRoot::LocalMachine, path, "", "\"C:\\Winamp\\winamp.exe\" \"%1\"");
  char buffer[260] = {};

  ASSERT_EQ(key.Open(path, kKeyAllAccess), 1);
  // A null name reads the default value, which was stored above under the empty name.
  EXPECT_EQ(key.ReadString(nullptr, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "\"C:\\Winamp\\winamp.exe\" \"%1\"");
}

// Open tries RegOpenKey first and creates the key only when that fails. The created key is held
// like an opened one, so it can be written at once.
TEST_F(RegistryKeyTest, CreatesAKeyThatCannotBeOpened) {
  EXPECT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Desktop", kKeyAllAccess), 1);
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"RegOpenKey HKEY_CURRENT_USER Control Panel\\Desktop",
                                      "RegCreateKey HKEY_CURRENT_USER Control Panel\\Desktop"}));
  EXPECT_TRUE(registry.KeyExists(RegistryRoot::CurrentUser, "Control Panel\\Desktop"));
  EXPECT_EQ(key.WriteString("WheelScrollLines", "3"), 1);
}

TEST_F(RegistryKeyTest, OpenExistingOpensAKeyThatIsThereAndCreatesNone) {
  const char* path = "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";
  // Unlike Open, a missing key ends the attempt: there is one log line, no key is created and none
  // is held, so the read below fails and leaves the buffer as it was.
  EXPECT_EQ(key.OpenExisting(path, 0x20019), 0);
  EXPECT_EQ(
      log.Lines(),
      (std::vector<std::string>{
          "RegOpenKey HKEY_LOCAL_MACHINE SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command"}));
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, path));
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(key.ReadString(nullptr, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "xxxxxxx");

  // Storing a value brings the key into being, and the same RegistryKey object can be used again
  // after its failed attempt.
  registry.SetString(RegistryRoot::LocalMachine, path, "", "winamp");
  EXPECT_EQ(key.OpenExisting(path, 0x20019), 1);
  EXPECT_EQ(key.ReadString(nullptr, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "winamp");
}

TEST_F(RegistryKeyTest, FailsWhenTheKeyCanBeNeitherOpenedNorCreated) {
  // The key does not exist, so the open fails by itself and only the creation has to be made to
  // fail.
  registry.FailCreate("Control Panel\\Desktop");
  char buffer[8] = "xxxxxxx";

  EXPECT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Desktop", kKeyAllAccess), 0);
  EXPECT_EQ(key.ReadString("WheelScrollLines", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "xxxxxxx");
  EXPECT_EQ(key.WriteString("WheelScrollLines", "3"), 0);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTest, APathWithoutBackslashIsRefusedAndClosesTheKeyHeld) {
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  // Drops the lines of the first open so that the comparison below sees only what the refused call
  // did.
  log.Clear();

  // The held key is closed even though the new path is refused, so a failed Open leaves the object
  // without a key and not with the old one.
  EXPECT_EQ(key.Open("HKEY_CURRENT_USER", kKeyAllAccess), 0);
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"RegCloseKey HKEY_CURRENT_USER Control Panel\\Mouse"});
  EXPECT_EQ(key.WriteString("MouseSpeed", "1"), 0);
}

TEST_F(RegistryKeyTest, ASubkeyMustFitItsFieldWithTheTerminator) {
  // This length plus the terminator fills the field exactly. The root name and its backslash are
  // not part of the subkey and do not count.
  const std::string longest(RegistryKey::kSubkeySize - 1, 'k');
  EXPECT_EQ(key.Open(("HKEY_CURRENT_USER\\" + longest).c_str(), kKeyAllAccess), 1);
  EXPECT_TRUE(registry.KeyExists(RegistryRoot::CurrentUser, longest));

  log.Clear();
  EXPECT_EQ(key.Open(("HKEY_CURRENT_USER\\" + longest + "k").c_str(), kKeyAllAccess), 0);
  // Below HKEY_LOCAL_MACHINE the first component counts too.
  EXPECT_EQ(key.Open(("SOFTWARE\\" + longest).c_str(), kKeyAllAccess), 0);
  // Both paths are refused before any registry open. The first call closes the key still held, and
  // the second finds nothing to close, hence one line.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"RegCloseKey HKEY_CURRENT_USER " + longest});
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTest, ASecondOpenClosesTheFirstKey) {
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Desktop", kKeyAllAccess), 1);

  const std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "RegCloseKey HKEY_CURRENT_USER Control Panel\\Mouse");
  EXPECT_EQ(registry.OpenHandleCount(), 1u);
  ASSERT_EQ(key.WriteString("WheelScrollLines", "3"), 1);
  EXPECT_TRUE(
      registry.GetString(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "WheelScrollLines"));
  EXPECT_FALSE(
      registry.GetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "WheelScrollLines"));
}

TEST_F(RegistryKeyTest, ReadStringAfterCloseLeavesTheBufferAlone) {
  // The value exists, so the failure below comes from the closed key and not from a missing value.
  registry.SetString(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "MouseSpeed", "1");
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  key.Close();
  log.Clear();
  char buffer[8] = "xxxxxxx";

  EXPECT_EQ(key.ReadString("MouseSpeed", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // With no key held, ReadString returns before it makes any registry call.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RegistryKeyTest, DestructionClosesTheKey) {
  {
    RegistryKey scoped(registry);
    ASSERT_EQ(scoped.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
    EXPECT_EQ(registry.OpenHandleCount(), 1u);
  }
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTest, WriteStringStoresTheTerminator) {
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  ASSERT_EQ(key.WriteString("DoubleClickSpeed", "500"), 1);

  const auto value =
      registry.GetValue(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "DoubleClickSpeed");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, MemoryRegistry::kString);
  // Three characters are stored as four bytes, because the terminator belongs to the stored data.
  EXPECT_EQ(value->bytes, (std::vector<std::uint8_t>{'5', '0', '0', 0}));
}

TEST_F(RegistryKeyTest, WriteStringReportsAFailedWrite) {
  registry.FailSetValue("MouseSpeed");
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  EXPECT_EQ(key.WriteString("MouseSpeed", "1"), 0);
  // The failure applies to one value name, and a failed write leaves the key open for the next
  // one.
  EXPECT_EQ(key.WriteString("MouseThreshold1", "1"), 1);
}

// ReadString into 8 bytes of a larger buffer; the bytes past those 8 must stay.
struct ReadCase {
  const char* description;
  std::uint32_t type;
  std::vector<std::uint8_t> stored;  // empty with present false: no value
  // Separates a value that exists with zero bytes, which reads as an empty string with result 1,
  // from a value that does not exist, which gives 0.
  bool present;
  int result;
  const char* text;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.description; }

std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}
std::vector<std::uint8_t> Terminated(const std::string& text) {
  std::vector<std::uint8_t> bytes = BytesOf(text);
  bytes.push_back(0);
  return bytes;
}

class RegistryKeyReadTest : public RegistryKeyTest,
                            public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryKeyReadTest, LeavesATerminatedStringInsideTheBuffer) {
  const ReadCase& c = GetParam();
  if (c.present) {
    // When the value is absent, Open still creates the key, so the read fails on the value alone.
    registry.SetValue(RegistryRoot::CurrentUser, "Control Panel\\Mouse", "Value", c.type, c.stored);
  }
  ASSERT_EQ(key.Open("HKEY_CURRENT_USER\\Control Panel\\Mouse", kKeyAllAccess), 1);
  constexpr std::uint32_t kSize = 8;
  // Four guard bytes follow the 8 that ReadString is told about, and they must still be 'x'
  // afterwards.
  char buffer[kSize + 4];
  std::memset(buffer, 'x', sizeof buffer);

  EXPECT_EQ(key.ReadString("Value", buffer, kSize), c.result) << c.description;
  // Has to stop the test, since EXPECT_STREQ would read on past the array if no terminator were
  // found. With a key open, even a failed read terminates the buffer, unlike a read with no key
  // held.
  ASSERT_NE(std::memchr(buffer, '\0', kSize), nullptr) << c.description;
  EXPECT_STREQ(buffer, c.text) << c.description;
  EXPECT_EQ(std::string(buffer + kSize, 4), "xxxx") << c.description;
}

// The limit is 8 bytes including the terminator: "1234567" with its NUL fits, while "12345678"
// leaves no room for one and gives 0 and an empty text, not a cut one. The stored type is not
// checked, so the number's bytes '7', 0, 0, 0 read as "7", ending at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, RegistryKeyReadTest,
    ::testing::Values(
        ReadCase{"terminated", MemoryRegistry::kString, Terminated("42"), true, 1, "42"},
        ReadCase{"without terminator", MemoryRegistry::kString, BytesOf("42"), true, 1, "42"},
        ReadCase{"empty string", MemoryRegistry::kString, Terminated(""), true, 1, ""},
        ReadCase{"no bytes at all", MemoryRegistry::kString, {}, true, 1, ""},
        ReadCase{"fills the buffer with its terminator", MemoryRegistry::kString,
                 Terminated("1234567"), true, 1, "1234567"},
        ReadCase{"fills the buffer without terminator", MemoryRegistry::kString,
                 BytesOf("12345678"), true, 0, ""},
        ReadCase{"longer than the buffer", MemoryRegistry::kString, Terminated("12345678"), true, 0,
                 ""},
        ReadCase{"missing", MemoryRegistry::kString, {}, false, 0, ""},
        ReadCase{"a number of another type", MemoryRegistry::kDword, {'7', 0, 0, 0}, true, 1, "7"},
        ReadCase{"binary without NUL", MemoryRegistry::kBinary, BytesOf("77"), true, 1, "77"}));

}  // namespace
