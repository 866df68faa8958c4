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

// A document read in parts, one after another, each cut where
// documentCut() says: the same blocks and faults as the whole text read at
// once, while only a part is held.
class DocumentReader {
 public:
  DocumentReader();
  // The next part; what it held is in reading() until the next part. The
  // last `lookahead` bytes of `part` are the line that comes after it (the
  // next part's first), read only to see where the part's last block ends.
  void read(std::string_view part, std::size_t lookahead = 0);
  // Once every part is read: a fault when the document holds no level.
  void finish();
  const DocumentReading& reading() const { return reading_; }

 private:
  DocumentReading reading_;
  std::vector<int> firstLine_;  // by level, from the lowest: its first block's line, 0 for none
  int lines_ = 0;               // in the parts read before
  bool anyLevel_ = false;
  bool anyFault_ = false;
};

// Where the text may be cut so that a DocumentReader reads the parts as it
// would the whole: at the start of the last `level` line that the text
// holds whole (given to the reader as the part's lookahead); 0 when there is
// none. Only lines whose line feed before them lies at `from` or later are
// looked at, so that a text that grows is searched once.
std::size_t documentCut(std::string_view text, std::size_t from = 0);

// Whether a text is a document of levels: its first line that is neither a
// comment nor empty starts a block.
bool isLevelDocument(std::string_view text);

}  // namespace levels_tool
