#pragma once
// Several levels in one text: each a block that starts with a line
// `level N`, then the level's text form (flag line and 22 rows), blocks
// apart by one empty line. The reader takes what the one-level reader
// takes inside each block, and comments between blocks.
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_text.h"

namespace levels_tool {

struct DocumentBlock {
  int level = 0;
  int line = 0;  // of its `level` line
  LevelRecord record;
};

// The `level N` line and the level's text form.
std::string levelBlock(int level, const LevelRecord& record);
// What stands between two blocks.
inline constexpr std::string_view BLOCK_SEPARATOR = "\n";

struct DocumentReading {
  std::vector<DocumentBlock> blocks;  // the blocks read without a fault
  std::vector<TextFault> faults;      // the first fault of each refused block, in order
};

// Every block is read, so that one fault does not hide the next block's.
DocumentReading readLevelDocument(std::string_view text);

}  // namespace levels_tool
