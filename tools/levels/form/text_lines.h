#pragma once
// The lines of a level's text as the reader sees them: a UTF-8 byte order
// mark at the start dropped, line ends (LF or CRLF, or none at the very end)
// and blanks, tabs and carriage returns at the end of a line taken off, and
// comment lines told apart.
#include <string_view>
#include <vector>

namespace levels_tool {

struct TextLine {
  std::string_view content;  // without its line end and trailing blanks
  int number = 0;            // 1-based
  bool lineFeed = false;     // ended by one, not by the end of the text
};

// The first line is numbered `firstNumber`: a part of a longer text keeps
// the numbers of the whole.
std::vector<TextLine> textLines(std::string_view text, int firstNumber = 1);

// '#' alone or followed by a blank or tab: a row of cells is 32 cell
// characters, so "#..." is a row and "# level one" a comment.
bool isComment(const TextLine& line);

// A document's `level N` line, which starts a block.
bool isLevelLine(const TextLine& line);
inline constexpr std::string_view LEVEL_WORD = "level";

// The line starts with `word` followed by a blank, a tab or nothing.
bool startsWithWord(const TextLine& line, std::string_view word);

// A blank or a tab.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// What may follow a value on its line (the flag, a level's number): blanks
// or tabs, then a comment ('#' alone or followed by a blank or tab).
bool isTrailingComment(std::string_view rest);

}  // namespace levels_tool
