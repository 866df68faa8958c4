#pragma once
// `list`: levels 1 to 9 and every further one whose record lies at least in
// part in the file, or the levels given, a line each.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runList(const CommandLine& line);

}  // namespace levels_tool
