// Messages that the end-to-end tests send to input_target's windows.
#pragma once

#include <windows.h>

// Under Wine each program's window-system driver turns the pointer crossings
// and motions that the X server reports to it into pointer moves of its own,
// whenever its thread next waits for input. A program busy with its queue
// can thus move the pointer back to where it was tens of milliseconds
// earlier, after another program has moved it on. On this message the
// target takes in every such report that has reached it (a zero wait for
// input does that) and answers 1, so that a test which sends it after
// moving the pointer knows that no stale move of the target's can follow.
constexpr UINT kCatchUpWithPointer = WM_APP + 1;
