#include "VirtualMouseControl.h"

#include <windows.h>

#include "virtual_mouse/MailslotName.h"

namespace soak {

bool SendToVirtualMouse(const std::string& folder, const std::string& command) {
  // The name is made from the folder with its trailing separator, as the
  // virtual mouse and vmousectl.exe see it.
  const std::string path = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
  HANDLE slot = CreateFileA(MailslotNameFor(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (slot == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL sent =
      WriteFile(slot, command.data(), static_cast<DWORD>(command.size()), &written, nullptr);
  CloseHandle(slot);
  return sent && written == command.size();
}

}  // namespace soak
