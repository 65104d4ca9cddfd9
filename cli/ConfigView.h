// `config`: config.ini decoded.
#pragma once

#include <ostream>

#include "cli/ProfileLoad.h"

void ShowConfig(const ConfigValues& config, std::ostream& out);
