/*
 * Merges two changed versions of a record against their base, the bitmap bit by bit and the flag
 * as a whole.
 */
#include "tools/levels/form/three_way.h"

namespace levels_tool {

CellMerge mergeCells(const LevelRecord& base, const LevelRecord& ours, const LevelRecord& theirs) {
  CellMerge merge;
  for (std::size_t i = 0; i < BITMAP_BYTES; ++i) {
    // A bit set here differs from base on at least one side, so flipping it in base takes the
    // change: base 0101, ours 0111 and theirs 0100 give 0011, and the merge is 0110.
    const auto changed = static_cast<std::uint8_t>((ours.bitmap[i] ^ base.bitmap[i]) | (theirs.bitmap[i] ^ base.bitmap[i]));
    merge.merged.bitmap[i] = static_cast<std::uint8_t>(base.bitmap[i] ^ changed);
  }
  const Taken flag = threeWay(base.flag, ours.flag, theirs.flag);
  merge.merged.flag = flag == Taken::Theirs ? theirs.flag : ours.flag;
  merge.flagConflict = flag == Taken::Conflict;
  return merge;
}

}  // namespace levels_tool
