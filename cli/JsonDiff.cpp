/*
 * Walks two JSON values side by side and returns a line of text for each difference, with added
 * keys after the others at each level. JsonDifferences calls itself on members and elements and
 * hands down the path so far.
 */
#include "cli/JsonDiff.h"

namespace {

std::string Join(const std::string& path, const std::string& key) {
  // The top level has an empty path, so no dot leads: "Profiles" comes first, and "Profiles[1]"
  // with "CpiStep" becomes "Profiles[1].CpiStep".
  return path.empty() ? key : path + "." + key;
}

}  // namespace

std::vector<std::string> JsonDifferences(const Json& before, const Json& after,
                                         const std::string& path) {
  std::vector<std::string> lines;
  if (before.is_object() && after.is_object()) {
    for (const auto& item : before.items()) {
      const std::string at = Join(path, item.key());
      if (!after.contains(item.key())) {
        lines.push_back(at + ": " + item.value().dump() + " -> (none)");
        continue;
      }
      for (std::string& line : JsonDifferences(item.value(), after[item.key()], at)) {
        lines.push_back(std::move(line));
      }
    }
    for (const auto& item : after.items()) {
      if (!before.contains(item.key())) {
        lines.push_back(Join(path, item.key()) + ": (none) -> " + item.value().dump());
      }
    }
  } else if (before.is_array() && after.is_array() && before.size() == after.size()) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      for (std::string& line : JsonDifferences(before[i], after[i], at)) {
        lines.push_back(std::move(line));
      }
    }
  } else if (before != after) {
    // Arrays of unequal length land here too and are printed whole.
    lines.push_back(path + ": " + before.dump() + " -> " + after.dump());
  }
  return lines;
}
