#include "console/prompt/line_layout.h"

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

EntryLayout::Place EntryLayout::place(std::size_t index) const {
  const std::size_t line = lineOf(index);
  if (line < lineRows_.size()) return {std::max(lineRows_[line], 1), columnOf(index)};
  // The line is not there yet: the deferred wrap of character output.
  return {lineRows_.back(), SCREEN_COLUMNS + 1};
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
    while (lineOf(index) >= lineRows_.size()) addLine();
    const Place at = place(index);
    // An entry of at most 255 characters spans at most five lines, so no
    // line is ever scrolled off the top; the check keeps that a certainty.
    if (at.row >= 1) screen_.putCell(at.row, at.column, static_cast<std::uint8_t>(code));
  };
  for (std::size_t i = from; i < entry.size(); ++i) put(i, entry[i]);
  for (std::size_t i = std::max(from, entry.size()); i < shown_; ++i) put(i, ' ');
  shown_ = entry.size();
}

}  // namespace console
