#pragma once
// The line a write leaves on standard error once it is done.
#include <string>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

// The write's summary line, unless -q: `done` ("copied level 1 to level 9
// in gravlin.bin") and what the change did.
void tellWritten(const CommandLine& line, const std::string& done, const ChangeCounts& counts);

}  // namespace levels_tool
