#pragma once
// The commands that move levels about: `move` (a level or a range, the
// levels left behind emptied), `swap`, `insert` and `delete` (levels shifted
// up or down within a range). Each is one change of the file, all of it
// written or none; nothing to write changes nothing.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runMove(const CommandLine& line);
void runSwap(const CommandLine& line);
void runInsert(const CommandLine& line);
void runDelete(const CommandLine& line);

}  // namespace levels_tool
