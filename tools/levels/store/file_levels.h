#pragma once
// Many levels of a data file read at once.
#include <span>
#include <vector>

#include "tools/levels/form/record_state.h"
#include "tools/levels/store/level_file.h"

namespace levels_tool {

// The levels in the order given. Levels that lie close together (a range)
// come from one read of the bytes they span, so that every level of a full
// file is one pass over it; scattered ones are read one by one. Each read
// locks what it reads, unless a change holds the levels.
std::vector<FileLevel> readLevels(const LevelFile& file, std::span<const int> levels,
                                  LevelFile::Held held = LevelFile::Held::ForThisCall);

}  // namespace levels_tool
