/*
 * Keeps the grid of cells and moves the output position through it. Text goes from writeText
 * through writeChars to writeChar, which stores each cell with the colours current at that moment,
 * while lineEnd moves down a row or scrolls. Column 81 means that the row is full and its wrap
 * still owed.
 */
#include "console/text/screen.h"

#include <algorithm>

namespace console {

Screen::Screen() { cells_.fill(Cell{' ', currentAttribute()}); }

std::uint8_t Screen::currentAttribute() const {
  const int blink = foreground_ >= 16 ? 0x80 : 0;
  // Foreground 20 on background 0 gives 0x84: the blink bit and colour 4.
  return static_cast<std::uint8_t>(blink | (background_ << 4) | (foreground_ % 16));
}

void Screen::clear() {
  cells_.fill(Cell{' ', currentAttribute()});
  row_ = 1;
  column_ = 1;
}

void Screen::setForeground(int foreground) { foreground_ = foreground; }

void Screen::setPosition(int row, int column) {
  row_ = row;
  column_ = column;
}

void Screen::putCell(int row, int column, std::uint8_t code) {
  cells_[index(row, column)] = Cell{code, currentAttribute()};
}

void Screen::writeChar(std::uint8_t code) {
  // A text that ends exactly in column 80 of row 24 therefore scrolls nothing until another
  // character follows.
  if (column_ > SCREEN_COLUMNS) lineEnd();
  putCell(row_, column_, code);
  ++column_;
}

void Screen::writeChars(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::writeText(std::string_view text) {
  // At column 75 six cells are left, so seven characters start on a new line; from column 1 a
  // longer text just wraps in writeChar.
  const auto left = static_cast<std::size_t>(SCREEN_COLUMNS + 1 - column_);
  if (text.size() > left && column_ != 1) lineEnd();
  writeChars(text);
}

void Screen::lineEnd() {
  column_ = 1;
  if (row_ >= WINDOW_BOTTOM) {
    // From row 25 the position goes up to the window's bottom row first.
    row_ = WINDOW_BOTTOM;
    scrollWindow();
  } else {
    ++row_;
  }
}

void Screen::scrollWindow() {
  auto first = cells_.begin();
  auto bottom = first + index(WINDOW_BOTTOM, 1);
  // Rows 2-24 move onto rows 1-23; copying forwards is right for this overlap because the
  // destination starts first.
  std::copy(first + SCREEN_COLUMNS, bottom + SCREEN_COLUMNS, first);
  std::fill(bottom, bottom + SCREEN_COLUMNS, Cell{' ', currentAttribute()});
}

std::string Screen::rowCodes(int row) const {
  std::string codes(SCREEN_COLUMNS, ' ');
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) codes[static_cast<std::size_t>(c - 1)] = static_cast<char>(cell(row, c).code);
  return codes;
}

}  // namespace console
