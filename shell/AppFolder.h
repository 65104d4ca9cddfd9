// Where the program lives and what its command line asks for.
#pragma once

#include <string>

// The drive and folder of a program file's full path, with the trailing
// backslash kept: C:\Tools\Mouse\monitor.exe gives C:\Tools\Mouse\ and
// C:\monitor.exe gives C:\. The empty text for an empty path.
std::string AppFolderFromModulePath(const std::string& modulePath);

// Only the first character of the command line counts: 1, 12 and 1x all ask
// for the customizer at start.
bool OpensCustomizerAtStart(const char* commandTail);
