// The 128-byte on-board macro block (command 15): a repeat count, then key
// events the mouse plays by itself.
#pragma once

#include <cstdint>

#include "profiles/ProfileData.h"

// The actions a user macro is built from: ActionCount, but never more than
// the record holds.
int UsableActionCount(const MacroKeyInfo& record);

// A user macro (FunctionType 16), over the whole block. Events that no longer
// fit are left out: the macro is cut after its last whole event.
void EncodeUserMacro(const MacroKeyInfo& record, std::uint8_t (&block)[128]);

// The fixed block of a built-in shortcut FunctionType, over the whole block;
// false, and the block untouched, when the type is not one.
bool EncodeBuiltInShortcut(int functionType, std::uint8_t (&block)[128]);
