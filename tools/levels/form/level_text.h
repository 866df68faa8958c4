#pragma once
// A level as text, for people and for version control: a first line
// `flag &hXX`, then the 22 rows of the picture, 32 characters each, `.` for
// an empty cell and `#` for a set one, every line ended by a line feed.
//
// Reading is a little wider than writing: a set cell may also be the full
// block the editor shows (U+2588), lines may end in CRLF, the flag may be
// decimal, the flag line may be left out (flag 0), and one empty line may
// follow the last row. Anything else is a fault at a line and column.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "levels/record/record_layout.h"

namespace levels_tool {

// U+2588 in UTF-8: how the editor's screen shows a set cell.
inline constexpr std::string_view FULL_BLOCK = "\xE2\x96\x88";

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

struct LevelReading {
  LevelRecord record;              // meaningful only without a fault
  std::optional<TextFault> fault;  // the first fault in the text
};

LevelReading readLevelText(std::string_view text);

// "SOURCE:LINE:COLUMN: what is wrong".
std::string faultText(std::string_view source, const TextFault& fault);

}  // namespace levels_tool
