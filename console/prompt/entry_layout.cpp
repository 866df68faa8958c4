#include "console/prompt/entry_layout.h"

#include <algorithm>

namespace console {

EntryLayout::EntryLayout(Screen& screen)
    : screen_(screen), startColumn_(screen.column()), lineRows_{screen.row()} {}

std::size_t EntryLayout::lineOf(std::size_t index) const {
  return (static_cast<std::size_t>(startColumn_ - 1) + index) / SCREEN_COLUMNS;
}

int EntryLayout::columnOf(std::size_t index) const {
  return static_cast<int>((static_cast<std::size_t>(startColumn_ - 1) + index) % SCREEN_COLUMNS) + 1;
}

int EntryLayout::rowOf(std::size_t line) const {
  // Every line up to the entry cursor's has been used by the time it is
  // asked for; the bound only keeps that a certainty.
  return std::max(lineRows_[std::min(line, lineRows_.size() - 1)], 1);
}

EntryLayout::Place EntryLayout::place(std::size_t index) const {
  const std::size_t line = lineOf(index);
  // Where no character stands at the start of a line, the place is just past
  // the character in column 80 above it: the deferred wrap of character
  // output. Whether the next row was used before (by a longer entry since
  // shortened or emptied) makes no difference.
  if (line > 0 && columnOf(index) == 1 && index >= drawnLength_) return {rowOf(line - 1), SCREEN_COLUMNS + 1};
  return {rowOf(line), columnOf(index)};
}

void EntryLayout::addLine() {
  // A line end from the last line, as character output makes it: below the
  // window's bottom row the window scrolls and the lines above move up with
  // it (row 25 lies outside the window and stays).
  const int last = lineRows_.back();
  screen_.setPosition(last, 1);
  screen_.lineEnd();
  if (last >= WINDOW_BOTTOM) {
    for (int& row : lineRows_) {
      if (row <= WINDOW_BOTTOM) --row;
    }
  }
  lineRows_.push_back(screen_.row());
}

void EntryLayout::draw(std::string_view entry, std::size_t from) {
  const auto put = [this](std::size_t index, char code) {
    const std::size_t line = lineOf(index);
    while (line >= lineRows_.size()) addLine();
    // An entry of at most 255 characters spans at most five lines, so no
    // line is ever scrolled off the top; the check keeps that a certainty.
    const int row = lineRows_[line];
    if (row >= 1) screen_.putCell(row, columnOf(index), static_cast<std::uint8_t>(code));
  };
  for (std::size_t i = from; i < entry.size(); ++i) put(i, entry[i]);
  for (std::size_t i = std::max(from, entry.size()); i < drawnLength_; ++i) put(i, ' ');
  drawnLength_ = entry.size();
}

}  // namespace console
