#pragma once
// `recover`: a change of several levels that a kill cut short put back from
// its journal.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runRecover(const CommandLine& line);

}  // namespace levels_tool
