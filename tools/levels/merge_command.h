#pragma once
// merge BASE OURS THEIRS [PATH]: git's merge driver for data files.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runMerge(const CommandLine& line);

}  // namespace levels_tool
