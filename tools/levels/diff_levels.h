#pragma once
// Two sides of `diff` compared level by level. Two data files compare every
// level either holds in part at least; where a side is a text, the levels
// the texts hold. A level one side does not hold is compared with no text
// at all. Two single levels (`diff 3 7`) compare with each other. Where both
// sides tell the bytes outside the records (a data file, a text with byte
// lines), those compare too, as a block of their own after the levels'.
#include <optional>
#include <vector>

#include "tools/levels/diff_sides.h"

namespace levels_tool {

// A level of each side to compare: the same level, or two (`diff 3 7`).
struct LevelPair {
  int beforeLevel = 0;
  int afterLevel = 0;
  std::optional<SideLevel> before;  // nullopt: not held
  std::optional<SideLevel> after;
};

LevelPair pairOf(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel);
bool differ(const LevelPair& pair);
// The pairs of levels compared that differ, in level order.
std::vector<LevelPair> differingPairs(const DiffSide& before, const DiffSide& after);
// Whether both sides tell the bytes outside the records, and they differ.
bool outsideDiffers(const DiffSide& before, const DiffSide& after);

// Writes on standard output, for each level that differs, a block in
// unified-diff form of the two levels' texts (export's), or with `stat` one
// line. Whether any level differs.
bool diffLevels(const DiffSide& before, const DiffSide& after, bool stat);
// The same for one level of each side (`diff 3 7`).
bool diffTwoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel, bool stat);

}  // namespace levels_tool
