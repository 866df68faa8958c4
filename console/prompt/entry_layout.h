#pragma once
// Where the characters of an entry stand on the screen while it is typed:
// from the start position on, wrapping at the right edge, the window
// scrolling under it when it grows past the bottom row.
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/text/screen.h"

namespace console {

class EntryLayout {
 public:
  struct Place {
    int row;
    int column;  // 1-80; 81 just past the last character at a row's end
  };

  // The entry starts at the screen's output position.
  explicit EntryLayout(Screen& screen);

  // The place of entry index `index`. The index just after a character in
  // column 80 is column 81 of that row while no character stands at it.
  Place place(std::size_t index) const;

  // Redraw the entry from index `from` to its end in the current colour and
  // blank the places it covered before and covers no longer.
  void draw(std::string_view entry, std::size_t from);

 private:
  std::size_t lineOf(std::size_t index) const;
  int rowOf(std::size_t line) const;
  int columnOf(std::size_t index) const;
  void addLine();

  Screen& screen_;
  int startColumn_;
  std::vector<int> lineRows_;  // screen row of each line the entry has used
  std::size_t drawnLength_ = 0;  // characters on the screen after the last draw
};

}  // namespace console
