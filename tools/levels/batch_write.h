#pragma once
// Several records written as one change: all of them, or, when a write
// fails or an ending signal arrives, none (each record written so far is put
// back and a file that grew is cut back to its length, unless another
// program wrote past that length meanwhile, and a file created for them is
// removed). Every record is locked before the first write, the ending
// signals are held for all the writes.
#include <span>

#include "levels/record/record_layout.h"
#include "tools/levels/level_file.h"

namespace levels_tool {

struct LevelWrite {
  int level = 0;
  LevelRecord record;
};

// Throws the failed write's Failure, or EndedBySignal, once everything is
// put back.
void writeLevels(LevelFile& file, std::span<const LevelWrite> writes);

}  // namespace levels_tool
