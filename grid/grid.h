#pragma once
// The editor's global state: the grid, the bit-mask table, the pack buffer,
// the grid cursor, and the fixed sizes they are made with.
#include <array>
#include <cstdint>
#include <vector>

#include "console/text/grid_colours.h"

inline constexpr int GRID_WIDTH = 32;
inline constexpr int GRID_HEIGHT = 22;
// The 16-bit words of a level bitmap.
inline constexpr int PACKED_WORDS = GRID_WIDTH * GRID_HEIGHT / 16;

// Cell contents by column and row, bounds 0..GRID_WIDTH by 0..GRID_HEIGHT.
class Grid {
 public:
  void create(int width, int height);
  std::int16_t& operator()(int x, int y) { return cells_[index(x, y)]; }
  std::int16_t operator()(int x, int y) const { return cells_[index(x, y)]; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x);
  }
  std::vector<std::int16_t> cells_;
  int columns_ = 0;
};

extern Grid cells;
extern std::array<std::int16_t, 16> cellMask;
extern std::vector<std::int16_t> packBuffer;
extern int cursorX;
extern int cursorY;

// Fill cellMask from its two lines of constants.
void fillCellMask();
// Create cells and packBuffer, all zero; "Memoria esaurita" when they cannot be had.
void createGrid();
// The grid's globals back to their state before start-up.
void resetGridState();
