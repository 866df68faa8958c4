#pragma once
// A level as text, for people and for version control: a first line
// `flag &hXX`, then the 22 rows of the picture, 32 characters each, `.` for
// an empty cell and `#` for a set one, every line ended by a line feed.
//
// Reading is wider than writing: a set cell may also be the full block the
// editor shows (U+2588), lines may end in CRLF or the last one in nothing,
// a byte order mark may come first, blanks and tabs may end any line and
// stand between `flag` and its value, the flag may be decimal, the flag line
// may be left out (flag 0), comment lines ('#' and a blank) may stand
// anywhere, and one empty line may follow the last row. Anything else is a
// fault at a line and column.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "levels/record/record_layout.h"
#include "tools/levels/form/text_lines.h"

namespace levels_tool {

// The flag as the editor shows it: "&h" and upper-case hexadecimal digits
// without leading zeros (&h0, &h3, &hFF).
std::string flagText(std::uint8_t flag);

// The text form of a level, exactly as written out.
std::string levelText(const LevelRecord& record);

// Where a text is refused: 1-based line and column (columns count
// characters, so a full block is one column), and what is wrong there.
struct TextFault {
  int line = 0;
  int column = 0;
  std::string what;
};

// The lines of a level's text on their own (the order they come in is the
// reader's, level_reader.h): the flag line, and row y of the picture. A
// fault, or nullopt with the record's flag or row set.
std::optional<TextFault> readFlagLine(const TextLine& line, LevelRecord& record);
std::optional<TextFault> readRow(const TextLine& line, int y, LevelRecord& record);
// A `flag` line, as its start tells.
bool startsFlagLine(const TextLine& line);
// The line starts with a cell character.
bool startsWithCell(const TextLine& line);
// A line of cell characters only: a row, whatever its length.
bool isRowOfCells(const TextLine& line);
// "3 rows", "1 row".
std::string counted(int n, std::string_view thing);

// Whether a line may open a level's text or a document, comments and empty
// lines passed over: a `level` or `flag` line, or a row of cells.
bool opensLevelText(const TextLine& line);

// "SOURCE:LINE:COLUMN: what is wrong".
std::string faultText(std::string_view source, const TextFault& fault);

}  // namespace levels_tool
