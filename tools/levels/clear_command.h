#pragma once
// `clear`: empty records, flag 0, for the levels given, all or none.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runClear(const CommandLine& line);

}  // namespace levels_tool
