// Putting the grid on the screen: one cell at the cursor, or the whole
// picture with its edge, reference cells and help line.
#include "grid/display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/core/console.h"
#include "fixtures.h"
#include "grid/grid.h"

namespace {

// Sets grid cells and the cursor, calls the drawing routines, and reads codes and colour
// attributes back from the console's screen. Cells, cursor and current colour are globals shared
// with the code under test, so fresh() prepares the console and the grid, and the test that loops
// over cases calls it again for each one. Grid coordinates count from 0 and screen coordinates
// from 1; cellAt makes the shift.
constexpr std::uint8_t GREEN = 2, RED = 4, WHITE = 15;
constexpr std::uint8_t BLOCK = 219;

class GridDisplay : public ConsoleTest {
 protected:
  void fresh() override {
    ConsoleTest::fresh();
    createGrid();
  }
  // Takes x before y as cells() does, but the screen wants the row first: grid cell (31, 21) is
  // row 22, column 32.
  static const console::Cell& cellAt(int x, int y) { return console::screen().cell(y + 1, x + 1); }
};

TEST_F(GridDisplay, DrawCellShowsTheCursorCellInTheCurrentColour) {
  const struct {
    int x, y;
    std::int16_t value;
    std::uint8_t code;
  } cases[] = {{0, 0, 0, '.'}, {0, 0, 1, BLOCK}, {31, 0, 1, BLOCK}, {31, 21, 0, '.'}, {5, 10, 1, BLOCK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "=" + std::to_string(c.value));
    fresh();
    cells(c.x, c.y) = c.value;
    cursorX = c.x;
    cursorY = c.y;
    setColour(WHITE);
    drawCell();
    EXPECT_EQ(cellAt(c.x, c.y).code, c.code);
    EXPECT_EQ(cellAt(c.x, c.y).attribute, WHITE);
    // For cell (5, 10) the cursor must end at row 11, column 7: moved on by the one character
    // printed and still on the same row.
    EXPECT_EQ(screen().row(), c.y + 1) << "no line end";
    EXPECT_EQ(screen().column(), c.x + 2) << "one column to the right of the cell";
    EXPECT_EQ(screen().cell(c.y + 2, 1).code, ' ') << "nothing wraps onto the next row";
  }
}

TEST_F(GridDisplay, HighlightAndUnhighlightSetTheirColourAndDrawTheCell) {
  cursorX = 3;
  cursorY = 4;
  cells(3, 4) = 1;
  highlightCursor();
  EXPECT_EQ(cellAt(3, 4).attribute, WHITE);
  EXPECT_EQ(screen().foreground(), CURSOR_COLOUR);
  unhighlightCursor();
  EXPECT_EQ(cellAt(3, 4).attribute, GREEN);
  EXPECT_EQ(cellAt(3, 4).code, BLOCK);
  EXPECT_EQ(screen().foreground(), GRID_COLOUR);
}

TEST_F(GridDisplay, ToggleCellFlipsTheCellAndDrawsItWithoutChangingTheColour) {
  cursorX = 7;
  cursorY = 2;
  // A colour that neither highlightCursor nor unhighlightCursor sets, so a toggle that chose its
  // own colour would show.
  setColour(RED);
  toggleCell();
  EXPECT_EQ(cells(7, 2), 1);
  EXPECT_EQ(cellAt(7, 2).code, BLOCK);
  EXPECT_EQ(cellAt(7, 2).attribute, RED);
  toggleCell();
  EXPECT_EQ(cells(7, 2), 0);
  EXPECT_EQ(cellAt(7, 2).code, '.');
}

TEST_F(GridDisplay, RedrawShowsTheCellsOverWhateverWasOnTheScreen) {
  locate(1, 40);
  printText("Livello: n. 3");
  locate(25, 1);
  printText("left over");
  cells(0, 0) = 1;
  cells(31, 21) = 1;
  cells(15, 10) = 1;  // the cross's centre
  cursorX = 9;
  cursorY = 9;

  redrawScreen();

  for (int y = 0; y < GRID_HEIGHT; ++y) {
    const std::string row = screen().rowCodes(y + 1);
    // 32 cell columns, three blanks, the edge star in column 36 and 44 blanks fill the 80 columns,
    // so the old text from column 40 must be gone.
    EXPECT_EQ(row.substr(32), "   *" + std::string(44, ' ')) << "row " << y + 1;
  }
  EXPECT_EQ(screen().rowCodes(25), std::string(80, ' '));
  EXPECT_EQ(cellAt(0, 0).code, BLOCK);
  EXPECT_EQ(cellAt(0, 0).attribute, GREEN);
  EXPECT_EQ(cellAt(31, 21).code, BLOCK);
  EXPECT_EQ(cellAt(15, 10).code, BLOCK);
  EXPECT_EQ(cellAt(15, 10).attribute, RED) << "a set reference cell is red too";
  for (auto [x, y] : {std::pair{4, 10}, {14, 10}, {15, 9}, {15, 11}, {16, 10}, {24, 10}}) {
    EXPECT_EQ(cellAt(x, y).code, '.') << x << "," << y;
    EXPECT_EQ(cellAt(x, y).attribute, RED) << x << "," << y;
  }
  EXPECT_EQ(cellAt(5, 10).attribute, GREEN);
  EXPECT_EQ(screen().rowCodes(24).substr(0, 53), "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci ");
  EXPECT_EQ(screen().cell(24, 1).attribute, RED);
  EXPECT_EQ(screen().row(), 24);
  // The help text has 52 visible characters; printed from column 1 without a line end it leaves
  // the cursor in column 53.
  EXPECT_EQ(screen().column(), 53);
  EXPECT_EQ(screen().foreground(), MARK_COLOUR);
  // Redrawing also moves the grid cursor home, here from (9, 9).
  EXPECT_EQ(cursorX, 0);
  EXPECT_EQ(cursorY, 0);
}

}  // namespace
