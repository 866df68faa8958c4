#pragma once
// Two sides of `diff` compared level by level. Two data files compare every
// level either holds in part at least; where a side is a text, the levels
// the texts hold. A level one side does not hold is compared with no text
// at all. Two single levels (`diff 3 7`) compare with each other.
#include "tools/levels/diff_sides.h"

namespace levels_tool {

// Writes on standard output, for each level that differs, a block in
// unified-diff form of the two levels' texts (export's), or with `stat` one
// line. Whether any level differs.
bool diffLevels(const DiffSide& before, const DiffSide& after, bool stat);
// The same for one level of each side (`diff 3 7`).
bool diffTwoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel, bool stat);

}  // namespace levels_tool
