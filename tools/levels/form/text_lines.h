#pragma once
// The lines of a level's text as the reader sees them: a UTF-8 byte order
// mark at the start dropped, line ends (LF or CRLF, or none at the very end)
// and blanks, tabs and carriage returns at the end of a line taken off, and
// comment lines told apart. The text comes in pieces and only one line of it
// is held, and that at most LINE_HELD bytes of it, so that no text, however
// long its lines or many its comments, takes more memory than that.
#include <cstddef>
#include <string>
#include <string_view>

namespace levels_tool {

// No line of a level's text needs more: its rows are 32 characters, and a
// whole level's text is less than this.
inline constexpr std::size_t LINE_HELD = 64 * 1024;

struct TextLine {
  std::string_view content;  // without its line end and trailing blanks; its first LINE_HELD bytes when cut
  int number = 0;            // 1-based
  bool lineFeed = false;     // ended by one, not by the end of the text
  bool cut = false;          // longer than LINE_HELD bytes
  int columns = 0;           // characters of the whole line, for a cut one
};

// A text's lines, its bytes given piece by piece. A line's content stays
// valid until the next call.
class LineStream {
 public:
  // The next bytes of the text; the ones given before must all have been
  // taken by next().
  void add(std::string_view bytes);
  // The next whole line of the bytes given so far: false when none is left.
  bool next(TextLine& line);
  // Once every byte is given: the last line, when the text does not end in
  // a line feed.
  bool last(TextLine& line);
  // Whether any byte came.
  bool anyByte() const { return anyByte_; }

 private:
  void hold(std::string_view bytes);
  void countCharacters(std::string_view bytes);
  // Counts the characters of bytes[at, end); false, `at` at its start, at
  // one that the bytes after may still complete.
  bool countUpTo(std::string_view bytes, std::size_t& at, std::size_t end);
  TextLine made(std::string_view content, bool lineFeed);

  std::string_view bytes_;  // given, not yet taken
  std::string held_;        // the start of a line that began in earlier bytes
  bool holding_ = false;    // a line is begun in held_
  bool heldTaken_ = false;  // held_ was given out as a line: emptied at the next call
  bool counting_ = false;   // the line's characters are being counted
  std::size_t beyond_ = 0;  // bytes of the line past held_, trailing blanks excluded
  std::size_t trailing_ = 0;  // blanks, tabs and carriage returns at the end of those
  int columnsBeyond_ = 0;   // characters of the line, once it went past held_
  std::string pending_;     // bytes of a character cut by a piece's end
  int number_ = 0;
  bool anyByte_ = false;
};

// One line on its own (`content` without its line feed), as the stream
// would give it: its end taken off.
TextLine lineOf(std::string_view content, int number);

// The columns of a line: characters of its content (as a fault counts them).
int columnsOf(const TextLine& line);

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

// The bytes of the character at s[i]: a whole UTF-8 sequence, or one byte
// when there is none, so that every byte belongs to some column.
std::size_t characterLength(std::string_view s, std::size_t i);

}  // namespace levels_tool
