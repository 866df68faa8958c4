#pragma once
// Many levels of a data file read at once.
#include <span>
#include <vector>

#include "tools/levels/form/record_state.h"
#include "tools/levels/level_file.h"

namespace levels_tool {

// The levels in the order given. Levels that lie close together (a range)
// come from one read of the bytes they span, so that every level of a full
// file is one pass over it; scattered ones are read one by one.
std::vector<FileLevel> readLevels(const LevelFile& file, std::span<const int> levels);

}  // namespace levels_tool
