#include "grid/display.h"

#include "console/core/console.h"
#include "console/text/cp437.h"
#include "console/text/fixed_texts.h"
#include "grid/grid.h"

namespace {

struct MarkCell {
  int x, y;
};

// The reference cells, in drawing order: a cross centred on (15, 10) and two
// marks on the same row.
constexpr MarkCell REFERENCE_CELLS[] = {{4, 10}, {14, 10}, {15, 9}, {15, 10}, {15, 11}, {16, 10}, {24, 10}};

}  // namespace

void drawCell() {
  if (cells(cursorX, cursorY) == 0) {
    locate(cursorY + 1, cursorX + 1);
    printText(".");
  }
  if (cells(cursorX, cursorY) == 1) {
    locate(cursorY + 1, cursorX + 1);
    printText(charText(console::cp437::FULL_BLOCK));
  }
}

void unhighlightCursor() {
  setColour(GRID_COLOUR);
  drawCell();
}

void highlightCursor() {
  setColour(CURSOR_COLOUR);
  drawCell();
}

void toggleCell() {
  cells(cursorX, cursorY) = static_cast<std::int16_t>(cells(cursorX, cursorY) ^ 1);
  drawCell();
}

void redrawScreen() {
  clearScreen();
  setColour(GRID_COLOUR);
  locate(1, 1);
  // The cursor variables are the loop counters; the cursor is reset below.
  for (cursorY = 0; cursorY <= GRID_HEIGHT - 1; ++cursorY) {
    for (cursorX = 0; cursorX <= GRID_WIDTH - 1; ++cursorX) drawCell();
    printLine(console::ROW_EDGE);
  }
  setColour(MARK_COLOUR);
  for (const MarkCell& mark : REFERENCE_CELLS) {
    cursorX = mark.x;
    cursorY = mark.y;
    drawCell();
  }
  locate(24, 1);
  printText(console::HELP_LINE);
  cursorX = 0;
  cursorY = 0;
}
