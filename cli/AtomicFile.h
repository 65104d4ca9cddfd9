// Writing a whole file so that a reader sees either the old file or the new
// one: the text goes to a temporary file beside it, which is then renamed.
#pragma once

#include <string>

// Refuses an existing file unless `overwrite`. On failure nothing is left
// behind and `error` says why.
bool WriteFileAtomically(const std::string& path, const std::string& text, bool overwrite,
                         std::string& error);
