// The upload of the settings block that a monitor makes at start-up when the
// mouse is present: waited for in the virtual mouse's log and compared with
// the expected write stream.
#pragma once

#include <gtest/gtest.h>

#include "ProgramFolder.h"

namespace e2e {

// Success once the folder's virtual mouse has received the whole upload of
// the shared block and it matches the expected stream; a failure that says
// why when it does not complete within its bound or differs.
::testing::AssertionResult StartUpUploadMatches(const ProgramFolder& folder);

}  // namespace e2e
