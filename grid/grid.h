#pragma once
// The editor's global state: the grid, the bit-mask table, the pack buffer,
// the grid cursor and the colours.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The values start-up gives the grid's sizes and colours.
namespace grid_defaults {
inline constexpr int WIDTH = 32;
inline constexpr int HEIGHT = 22;
inline constexpr int CURSOR_COLOUR = 15;  // bright white
inline constexpr int GRID_COLOUR = 2;     // green
inline constexpr int MARK_COLOUR = 4;     // red
}  // namespace grid_defaults

inline int GRID_WIDTH = grid_defaults::WIDTH;
inline int GRID_HEIGHT = grid_defaults::HEIGHT;
inline int PACKED_WORDS = grid_defaults::WIDTH * grid_defaults::HEIGHT / 16;

inline int CURSOR_COLOUR = grid_defaults::CURSOR_COLOUR;
inline int GRID_COLOUR = grid_defaults::GRID_COLOUR;
inline int MARK_COLOUR = grid_defaults::MARK_COLOUR;
inline constexpr int EXIT_COLOUR = 7;  // light grey

// Cell contents by column and row, bounds 0..GRID_WIDTH by 0..GRID_HEIGHT.
class Grid {
 public:
  void create(int width, int height);
  std::int16_t& operator()(int x, int y) { return cells_[index(x, y)]; }
  std::int16_t operator()(int x, int y) const { return cells_[index(x, y)]; }
  bool empty() const { return cells_.empty(); }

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
extern std::string key;

// Fill cellMask from its two lines of constants.
void fillCellMask();
// The sizes and colours set to their start-up values.
void setGridDefaults();
// Create cells and packBuffer, all zero; "Memoria esaurita" when they cannot be had.
void createGrid();
// Back to the state before start-up (for tests).
void resetEditorState();
