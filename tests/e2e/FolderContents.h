// Every file of a folder tree with its bytes, to check that a program left a
// folder byte for byte as it was.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace e2e {

// Relative path (backslashes, as found) -> the file's bytes.
using FolderContents = std::map<std::string, std::string>;

FolderContents ReadFolderContents(const std::string& folder);

// One line per file that was added, removed or changed between the two,
// leaving out the files for which `ignored` is true; empty when none.
std::string FolderDifferences(const FolderContents& before, const FolderContents& after,
                              const std::function<bool(const std::string&)>& ignored);

}  // namespace e2e
