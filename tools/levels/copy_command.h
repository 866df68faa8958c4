#pragma once
// `copy`: a level's record to another level, a range of them to the levels
// from TO on, or levels of another data file copied in.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runCopy(const CommandLine& line);

}  // namespace levels_tool
