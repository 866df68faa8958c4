#pragma once
// Two sides of `diff` compared level by level. Two data files compare every
// level either holds in part at least; where a side is a text, the levels
// the texts hold. A level one side does not hold is compared with no text
// at all. Two single levels (`diff 3 7`) compare with each other. Where both
// sides tell the bytes outside the records (a data file, a text with byte
// lines), those compare too, as a block of their own after the levels'.
#include "tools/levels/diff_sides.h"

namespace levels_tool {

// A level of each side to compare: the same level, or two (`diff 3 7`).
struct LevelPair {
  int beforeLevel = 0;
  int afterLevel = 0;
  const SideLevel* before = nullptr;  // nullptr: not held
  const SideLevel* after = nullptr;
};

// The levels either side holds (both sides' where both are data files, a
// text side's otherwise), in level order.
std::vector<LevelPair> levelPairs(const DiffSide& before, const DiffSide& after);
LevelPair twoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel);
bool differ(const LevelPair& pair);
// Whether both sides tell the bytes outside the records, and they differ.
bool outsideDiffers(const DiffSide& before, const DiffSide& after);

// Writes on standard output, for each level that differs, a block in
// unified-diff form of the two levels' texts (export's), or with `stat` one
// line. Whether any level differs.
bool diffLevels(const DiffSide& before, const DiffSide& after, bool stat);
// The same for one level of each side (`diff 3 7`).
bool diffTwoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel, bool stat);

}  // namespace levels_tool
