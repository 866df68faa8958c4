#pragma once
// Copy and move from their command lines: FROM (a level or a range) to the
// levels from TO on, the change made and its summary told.
#include <functional>
#include <string>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

// The change of the running command: its file, its name for messages and
// --allow-absent from the line.
using RangeChange = std::function<ChangeCounts(const CommandLine& line, LevelRange from, int to)>;

// The levels FROM (of `source` where it is not empty) to the levels from TO
// on, told as `done` ("copied", "moved").
void runRangeChange(const CommandLine& line, const std::string& done, const RangeChange& change,
                    const std::string& source = "");

}  // namespace levels_tool
