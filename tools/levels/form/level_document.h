#pragma once
// Several levels in one text: each a block that starts with a line
// `level N`, then the level's text form (flag line and 22 rows), blocks
// apart by one empty line. The reader (level_reader.h) takes what the
// one-level reader takes inside each block, and comments between blocks.
#include <string>
#include <string_view>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_reader.h"

namespace levels_tool {

// The `level N` line and the level's text form.
std::string levelBlock(int level, const LevelRecord& record);
// What stands between two blocks.
inline constexpr std::string_view BLOCK_SEPARATOR = "\n";

// A whole document. Every block is read, so that one fault does not hide
// the next block's.
DocumentReading readLevelDocument(std::string_view text);

// Whether a text is a document of levels: its first line that is neither a
// comment nor empty starts a block.
bool isLevelDocument(std::string_view text);

}  // namespace levels_tool
