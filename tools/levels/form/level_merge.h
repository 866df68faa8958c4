#pragma once
// The levels of a merge, level by level as diff3 goes line by line (see
// three_way.h), where a side that moved levels (level_shifts.h) never
// mixes silently with the other side's changes: within the levels a side
// moved, a level the other side changed follows to its new place where
// that place is sure, and is a conflict where it is not (an empty or
// repeated level, a level the moving side dropped). Where both sides moved
// levels, or a sure place cannot be told for all that theirs's move asks,
// every level there is ours's, and each that theirs holds otherwise is a
// conflict. Levels are indices 0..n-1.
#include <cstdint>
#include <span>
#include <vector>

#include "tools/levels/form/level_shifts.h"
#include "tools/levels/form/record_fingerprint.h"
#include "tools/levels/form/three_way.h"

namespace levels_tool {

enum class ConflictKind : std::uint8_t {
  None,
  Changed,    // both sides changed the level differently
  Moved,      // one side moved or dropped it, the other changed it
  Reordered,  // levels both sides moved, or moved where no sure place is
  Length,     // beyond where the files' lengths disagree
};

// What one level of the merged file is. Its record is the base's level
// `base`, ours's level `ours` or theirs's level `theirs`, as `taken` says;
// a conflict holds ours's. The three are the level's own index unless a
// side moved it; the other side's is -1 where the moving side's level is
// new there (or may be any of several).
struct LevelOutcome {
  Taken taken = Taken::Base;
  ConflictKind conflict = ConflictKind::None;
  int base = 0;
  int ours = 0;
  int theirs = 0;
};

// The three sides as fingerprints, all the same length.
std::vector<LevelOutcome> mergeLevels(std::span<const Fingerprint> base, std::span<const Fingerprint> ours,
                                      std::span<const Fingerprint> theirs);

// The level a merged record comes from: its side and index, for a record
// that is not merged cell by cell.
enum class Side : std::uint8_t { Base, Ours, Theirs };
struct RecordSource {
  Side side = Side::Ours;
  int level = 0;
};
RecordSource sourceOf(const LevelOutcome& outcome);

}  // namespace levels_tool
