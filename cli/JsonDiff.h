// The values that differ between two JSON documents of the same shape, by
// key, field and index: "CpiLevel_X[3]: 32 -> 300",
// "MacroKeyInfo[4].FunctionType: 5 -> 16".
#pragma once

#include <string>
#include <vector>

#include "cli/ProfileJson.h"

std::vector<std::string> JsonDifferences(const Json& before, const Json& after,
                                         const std::string& path = "");
