#pragma once
// A text of levels read line by line as it comes, in memory that does not
// grow with it: a document of levels (a block a level, each started by a
// line `level N`, then the level's text form, blocks apart by one empty
// line, comments between them) or the text of one level. A fault is told at
// its line and column; in a document each block is read on after a fault,
// so that one fault does not hide the next block's, and a level's text stops
// at its first.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/outside_bytes.h"
#include "tools/levels/form/text_lines.h"

namespace levels_tool {

struct DocumentBlock {
  int level = 0;  // 0 for the text of one level, which does not name it
  int line = 0;   // of its `level` line
  LevelRecord record;
};

// The byte lines of a text (textconv's bytes outside the records): comments
// to the blocks, so their faults are not the blocks'.
struct ByteLines {
  std::vector<ByteRun> runs;
  std::vector<TextFault> faults;
};

struct DocumentReading {
  std::vector<DocumentBlock> blocks;  // the blocks read without a fault
  std::vector<TextFault> faults;      // the first fault of each refused block, in order
  ByteLines bytes;
};

// The rules of the blocks, fed one line after another.
class LevelReader {
 public:
  enum class Form { Document, Level };
  explicit LevelReader(Form form);

  void line(const TextLine& line);
  // The end of the text, at this line and column (after its last line
  // feed, or after the last character of a last line without one); `empty`
  // when it had no byte at all, `outsideBytes` when it held lines of the
  // bytes outside the records (a document of those alone holds no level,
  // and says so by them).
  void finish(int line, int column, bool empty, bool outsideBytes = false);
  // What was found since it was last emptied.
  DocumentReading& reading() { return reading_; }

 private:
  enum class State { Gap, Head, FirstLine, Rows, EmptyRow, AfterRows, Resync, Done };
  void head(const TextLine& line);
  void firstLine(const TextLine& line);
  void row(const TextLine& line);
  void afterRows(const TextLine& line);
  void gap(const TextLine& line);
  // A fault of the block: on at the next block from a level line at or
  // after the fault's line (a document), or the end (a level's text).
  void fail(TextFault fault, const TextLine* current = nullptr);
  // A fault when the document had the block's level before; else the
  // level is the block's.
  std::optional<TextFault> claim();
  void take();

  Form form_;
  State state_;
  DocumentReading reading_;
  DocumentBlock block_;
  int rows_ = 0;
  int emptyLine_ = 0;       // the empty line met where a row belongs
  bool gapEmpty_ = false;   // the gap's line before was empty
  int resyncFrom_ = 0;
  bool started_ = false;    // past the gap before the first block
  bool anyLevel_ = false;
  bool anyFault_ = false;
  std::vector<int> firstLine_;  // by level, from the lowest: its first block's line, 0 for none
};

// A text of levels given piece by piece: a document or one level's text,
// or, undecided, the one its first line that is neither a comment nor empty
// tells (a `level` line starts a document; a text without such a line is a
// level's, unless it holds only comments and lines of the bytes outside
// the records).
class TextReader {
 public:
  enum class Form { Undecided, Document, Level };
  explicit TextReader(Form form = Form::Undecided);
  void read(std::string_view bytes);
  void finish();
  Form form() const { return form_; }
  // The blocks and faults found since it was last emptied; none while the
  // form is undecided.
  DocumentReading& reading();

 private:
  void line(const TextLine& line);

  Form form_;
  LineStream lines_;
  int endLine_ = 1;    // where the text read so far ends
  int endColumn_ = 1;
  std::unique_ptr<LevelReader> document_;
  std::unique_ptr<LevelReader> level_;
  DocumentReading none_;
  ByteLines bytes_;  // until the form is known
  bool anyByteLine_ = false;
};

// A whole text of one level.
struct LevelReading {
  LevelRecord record;              // meaningful only without a fault
  std::optional<TextFault> fault;  // the first fault in the text
};
LevelReading readLevelText(std::string_view text);

}  // namespace levels_tool
