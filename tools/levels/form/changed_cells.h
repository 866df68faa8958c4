#pragma once
// How many cells two records of a level set differently: what a checked
// import and a diff's --stat count.
#include "levels/record/record_layout.h"

namespace levels_tool {

int cellsChanged(const LevelRecord& a, const LevelRecord& b);

}  // namespace levels_tool
