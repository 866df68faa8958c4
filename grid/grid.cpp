#include "grid/grid.h"

#include <new>
#include <string>
#include <string_view>

#include "console/core/program_end.h"
#include "console/text/fixed_texts.h"

Grid cells;
std::array<std::int16_t, 16> cellMask{};
std::vector<std::int16_t> packBuffer;
int cursorX = 0;
int cursorY = 0;

namespace {

// The sixteen masks as two lines of constants, the high byte's bits first;
// the i-th constant goes into entry 15 - i, so that entry k is the bit of
// cell number k mod 16 in its little-endian bitmap word.
constexpr std::string_view MASK_LINES[] = {
    "&h100,&h200,&h400,&h800,&h1000,&h2000,&h4000,&h8000",
    "&h1,&h2,&h4,&h8,&h10,&h20,&h40,&h80",
};

}  // namespace

void Grid::create(int width, int height) {
  columns_ = width + 1;
  cells_.assign(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height + 1), 0);
}

void fillCellMask() {
  int i = 0;
  for (std::string_view line : MASK_LINES) {
    while (!line.empty()) {
      const auto comma = line.find(',');
      std::string_view constant = line.substr(0, comma);
      line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
      const auto value = std::stoul(std::string(constant.substr(2)), nullptr, 16);  // after "&h"
      cellMask[static_cast<std::size_t>(15 - i)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
      ++i;
    }
  }
}

void createGrid() {
  try {
    cells.create(GRID_WIDTH, GRID_HEIGHT);
    packBuffer.assign(static_cast<std::size_t>(PACKED_WORDS + 1), 0);
  } catch (const std::bad_alloc&) {
    errorStop(console::OUT_OF_MEMORY);
  }
}

void resetGridState() {
  cells = Grid{};
  cellMask.fill(0);
  packBuffer = std::vector<std::int16_t>();  // its memory too: start-up allocates it afresh
  cursorX = 0;
  cursorY = 0;
}
