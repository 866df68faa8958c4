#pragma once
// Two documents of levels as textconv writes a data file (each level's
// block in level order, blocks apart by an empty line, then the byte lines
// of the bytes outside the records) compared as one unified diff whose
// hunks each lie in one level's block, or in the byte lines, and name it in
// their header:
//
//   @@ -1926,7 +1926,7 @@ level 1
//
// so that a hunk's level is exact where a pattern of git's would name the
// level before for a change near a block's start. Line numbers are those of
// the whole documents, so the hunks patch the one into the other.
#include <cstddef>
#include <string>

#include "levels/record/record_layout.h"
#include "tools/levels/form/outside_bytes.h"
#include "tools/levels/form/unified_diff.h"

namespace levels_tool {

// The heading of the hunks in the byte lines.
inline constexpr const char* OUTSIDE_HEADING = "bytes outside the records";

// The hunks of two sides' byte lines, each line set against the other
// side's at the same offset; nullptr for a side without byte lines.
std::string outsideHunks(const OutsideBytes* before, const OutsideBytes* after, const HunkPlace& place = {});

class LevelHunks {
 public:
  // The next level of either document, in level order: its record in each,
  // nullptr where that document does not hold it, and whether anything
  // follows it there (an empty line then ends its block).
  void level(int level, const LevelRecord* before, bool beforeGoesOn, const LevelRecord* after, bool afterGoesOn);
  // The byte lines, after the last level; nullptr where a document has
  // none.
  void outside(const OutsideBytes* before, const OutsideBytes* after);

  // The hunks so far, for the caller to write out and empty.
  std::string& text() { return text_; }

 private:
  std::size_t beforeLines_ = 0;  // of each document, before the next level's
  std::size_t afterLines_ = 0;
  std::string text_;
};

}  // namespace levels_tool
