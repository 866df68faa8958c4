#pragma once
// The 25 x 80 text screen: cells, the output position, the current colours,
// and the rules by which text is written, lines end and the window scrolls.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int WINDOW_BOTTOM = 24;  // rows 1-24 scroll, row 25 never does

// Colour attribute of a cell, as the display adapter keeps it:
// bit 7 blink, bits 4-6 background, bits 0-3 foreground.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Underline, Block };

class Screen {
 public:
  Screen();

  // Blank every row in the current colours; position row 1, column 1.
  void clear();
  void setForeground(int foreground);  // 0-31, caller checks the range
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t currentAttribute() const;

  void setPosition(int row, int column);  // row 1-25, column 1-81
  int row() const { return row_; }
  int column() const { return column_; }

  // One character at the output position, with the deferred wrap at column 81.
  void writeChar(std::uint8_t code);
  // Characters one by one, no fit check.
  void writeChars(std::string_view text);
  // The fit check once, then the characters.
  void writeText(std::string_view text);
  void lineEnd();

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  // Direct cell access for the text entry's redraw; row 1-25, column 1-80.
  void putCell(int row, int column, std::uint8_t code);

  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  void showCursor(CursorShape shape) { cursorVisible_ = true; cursorShape_ = shape; }
  void hideCursor() { cursorVisible_ = false; }

  // Row text as plain bytes (handy in tests and diagnostics).
  std::string rowCodes(int row) const;

 private:
  static int index(int row, int column) { return (row - 1) * SCREEN_COLUMNS + (column - 1); }
  void scrollWindow();

  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace console
