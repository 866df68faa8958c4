#pragma once
// Copy and move from their command lines: FROM (a level or a range) to the
// levels from TO on, the change made and its summary told.
#include <functional>
#include <string>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

using RangeChange = std::function<ChangeCounts(const std::string& file, LevelRange from, int to, bool allowAbsent)>;

// The levels FROM (of `source` where it is not empty) to the levels from TO
// on, told as `done` ("copied", "moved").
void runRangeChange(const CommandLine& line, const std::string& done, const RangeChange& change,
                    const std::string& source = "");

}  // namespace levels_tool
