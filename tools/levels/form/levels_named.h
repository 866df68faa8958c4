#pragma once
// Levels as a message names them: "level 20", "levels 21..30",
// "levels 5, 7 and 21..30", runs of neighbours as ranges, in order.
#include <span>
#include <string>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

// The levels (any order, repeats allowed; at least one) named, with "level"
// or "levels" before them.
std::string levelsNamed(std::span<const int> levels);
// The levels of a range so named: "level 3", "levels 2..6".
std::string levelsNamed(LevelRange range);
// Whether they are more than one level once repeats are left out: named
// as "levels", and a verb after them in the plural.
bool severalLevels(std::span<const int> levels);

}  // namespace levels_tool
