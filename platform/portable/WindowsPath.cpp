#include "platform/portable/WindowsPath.h"

#include <cctype>

namespace plat {

namespace {

// Lower case, inner runs of backslashes folded; a leading "\\" (a network
// path) is kept as it is.
std::string Canonical(const std::string& path) {
  std::string result;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' && i > 1 && !result.empty() && result.back() == '\\') continue;
    result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return result;
}

}  // namespace

bool SameWindowsPath(const std::string& a, const std::string& b) {
  return Canonical(a) == Canonical(b);
}

}  // namespace plat
