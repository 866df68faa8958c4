#pragma once
// The three-way rule of a merge, as diff3 applies it to a line: a part
// changed on one side only takes that side, the same change on both sides
// is taken once, and different changes on both sides are a conflict, where
// ours keeps its own version.
#include <cstdint>

#include "levels/record/record_layout.h"

namespace levels_tool {

enum class Taken : std::uint8_t {
  Base,      // neither side changed it
  Ours,      // only ours changed it
  Theirs,    // only theirs changed it
  Both,      // both made the same change
  Conflict,  // both changed it, differently: ours stays
};

template <typename Part>
Taken threeWay(const Part& base, const Part& ours, const Part& theirs) {
  if (ours == theirs) return ours == base ? Taken::Base : Taken::Both;
  if (ours == base) return Taken::Theirs;
  if (theirs == base) return Taken::Ours;
  return Taken::Conflict;
}

// A level both sides changed, merged cell by cell: a cell either side
// changed takes that change (a cell both changed changed the same way, a
// cell being on or off). The flag is one byte: both changed differently,
// it is a conflict and ours's stays.
struct CellMerge {
  LevelRecord merged;
  bool flagConflict = false;
};

CellMerge mergeCells(const LevelRecord& base, const LevelRecord& ours, const LevelRecord& theirs);

}  // namespace levels_tool
