#pragma once
// Where one side of a merge moved the base's levels, as insert, delete and
// move leave a file: runs of levels equal to the base's levels k places
// away. Levels are indices 0..n-1 here, in the order of the file.
//
// A run shows a shift only when it holds at least two distinct non-empty
// levels: an empty level, or one the base holds more than once, matches any
// shift and proves none. Runs of the same shift with only levels of no
// other run between them are one shift, those levels moved and changed.
#include <span>
#include <vector>

#include "tools/levels/form/record_fingerprint.h"

namespace levels_tool {

struct Shift {
  int first = 0;  // the side's levels first..last
  int last = 0;
  int by = 0;     // hold the base's levels first-by..last-by
};

// Where each level of the side comes from, and where each of the base's
// levels went.
struct SideShifts {
  static constexpr int NEW = -1;      // nothing of the base: what a move or insert left empty
  static constexpr int SEVERAL = -2;  // more than one base level could be it

  std::vector<Shift> shifts;
  std::vector<int> origin;      // by side level: the base level it stands for, NEW or SEVERAL
  std::vector<int> placeCount;  // by base level: how many side levels may stand for it
  std::vector<int> place;       // by base level: the last of them

  // The base levels a SEVERAL level may stand for.
  std::vector<int> originsOf(int level, std::span<const Fingerprint> base, std::span<const Fingerprint> side) const;
};

SideShifts findShifts(std::span<const Fingerprint> base, std::span<const Fingerprint> side);

}  // namespace levels_tool
