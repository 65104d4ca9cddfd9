/*
 * Sets, saves and queries the user's pointer settings, both in the registry and in the running
 * system. The table kValues ties registry values to PointerRegistry fields; writing, saving and
 * restoring walk it, so they agree on the set. Absence travels as the text kMissing, which the
 * saver's destructor turns back into a deletion. A saver must be constructed before
 * SetPointerRegistry runs, or it saves the test's values. The running system is asked through a
 * child process that answers in a text file.
 */
#include "SystemPointer.h"

#include <sstream>

#include "Files.h"
#include "Processes.h"
#include "Wait.h"

namespace e2e {
namespace {

constexpr char kMouseKey[] = "Control Panel\\Mouse";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kMissing[] = "<missing>";

struct RegistryValue {
  const char* key;
  const char* name;
  std::string PointerRegistry::*field;
};

const RegistryValue kValues[] = {
    {kMouseKey, "DoubleClickSpeed", &PointerRegistry::doubleClickSpeed},
    {kMouseKey, "MouseSensitivity", &PointerRegistry::mouseSensitivity},
    {kMouseKey, "MouseTrails", &PointerRegistry::mouseTrails},
    {kMouseKey, "MouseSpeed", &PointerRegistry::mouseSpeed},
    {kMouseKey, "MouseThreshold1", &PointerRegistry::threshold1},
    {kMouseKey, "MouseThreshold2", &PointerRegistry::threshold2},
    {kDesktopKey, "WheelScrollLines", &PointerRegistry::wheelScrollLines},
};

bool SetText(const char* key, const char* name, const std::string& text) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating zero, as REG_SZ data requires: the text "430" is stored as 4
  // bytes.
  const LONG result =
      RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

void DeleteValue(const char* key, const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
  RegDeleteValueA(handle, name);
  RegCloseKey(handle);
}

}  // namespace

bool SetPointerRegistry(const PointerRegistry& values) {
  bool all = true;
  for (const RegistryValue& value : kValues) {
    // SetText stands left of && so that it still runs after an earlier failure; the other way
    // round, the first failure would leave the remaining values unwritten.
    all = SetText(value.key, value.name, values.*value.field) && all;
  }
  return all;
}

std::string RegistryText(const char* key, const char* value) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
    return kMissing;
  }
  char text[260] = {};
  // One byte is held back so that the zeroed buffer stays terminated even when the stored data has
  // no closing zero, which RegQueryValueExA does not add.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS) return kMissing;
  return std::string(text);
}

PointerRegistrySaver::PointerRegistrySaver() {
  for (const RegistryValue& value : kValues) {
    saved_[std::string(value.key) + "|" + value.name] = RegistryText(value.key, value.name);
  }
}

PointerRegistrySaver::~PointerRegistrySaver() {
  for (const RegistryValue& value : kValues) {
    const std::string& text = saved_[std::string(value.key) + "|" + value.name];
    if (text == kMissing) {
      DeleteValue(value.key, value.name);
    } else {
      SetText(value.key, value.name, text);
    }
  }
}

SystemPointer QuerySystemPointer(const ProgramFolder& folder) {
  SystemPointer result;
  const std::string output = folder.File("pointer_query.txt");
  // An answer left by an earlier query must not be mistaken for this one's.
  DeleteFileA(output.c_str());
  {
    ChildProcess query(folder.File("Brellcast.exe"), "--query-pointer \"" + output + "\"",
                       folder.Path());
    if (!query.Started() || !query.WaitForExit(kBoundMs)) {
      query.Terminate();
      return result;
    }
  }
  result.text = ReadFileText(output);
  std::istringstream lines(result.text);
  std::string name;
  int fields = 0;
  // Names are compared as whole words, so MouseTrails is not taken for Mouse. A number that cannot
  // be parsed adds 0 and leaves the stream failed, which ends the loop.
  while (lines >> name) {
    if (name == "DoubleClickTime") {
      fields += static_cast<bool>(lines >> result.doubleClickTime);
    } else if (name == "WheelScrollLines") {
      fields += static_cast<bool>(lines >> result.wheelScrollLines);
    } else if (name == "MouseTrails") {
      fields += static_cast<bool>(lines >> result.mouseTrails);
    } else if (name == "MouseSpeed") {
      fields += static_cast<bool>(lines >> result.mouseSpeed);
    } else if (name == "Mouse") {
      fields += static_cast<bool>(lines >> result.mouse[0] >> result.mouse[1] >> result.mouse[2]);
    } else {
      std::string rest;
      std::getline(lines, rest);
    }
  }
  // All five settings must have been parsed, the three numbers of Mouse counting as one field.
  result.read = fields == 5;
  return result;
}

}  // namespace e2e
