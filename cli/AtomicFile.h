// Writing a whole file so that a reader sees either the old file or the new
// one: the text goes to a temporary file beside it, flushed to the disk,
// which is then renamed onto the name in one step. Names are passed to the
// system as they are (the ANSI code page on Windows, as the monitor and
// every other reader of the file use it).
#pragma once

#include <string>

// Refuses an existing file unless `overwrite`, also one made while this
// runs. On failure nothing is left behind and `error` says why.
bool WriteFileAtomically(const std::string& path, const std::string& text, bool overwrite,
                         std::string& error);
