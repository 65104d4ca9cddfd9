// A button's function in words, as `show` lists it: "left button",
// "macro 'Burst': 3 actions, repeat 2", "key combination Ctrl+C",
// "media: volume up", "shortcut Ctrl+A", "program C:\...".
#pragma once

#include <string>

#include "profiles/ProfileData.h"

std::string ButtonFunctionText(const ProfileRecord& profile, const MacroKeyInfo& button);

// One macro action: "press H, then 40 ms".
std::string MacroActionText(const MacroAction& action);
