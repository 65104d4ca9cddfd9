// Path comparison as Windows does it for the fakes that look files up by
// path: letters compared without case, and a run of backslashes inside a
// path counts as one (so "C:\app\\x.exe" names "C:\app\x.exe").
#pragma once

#include <string>

namespace plat {

bool SameWindowsPath(const std::string& a, const std::string& b);

}  // namespace plat
