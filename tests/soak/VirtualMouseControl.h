// Commands to the virtual mouse of a program folder, written straight to its
// controller's mailslot as vmousectl.exe does, without starting a process
// for each of the soak's thousands of commands.
#pragma once

#include <string>

namespace soak {

// True when the command was delivered (a monitor has the mouse open there).
bool SendToVirtualMouse(const std::string& folder, const std::string& command);

}  // namespace soak
