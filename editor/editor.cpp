/*
 * Runs the editor's key loop: once grid and screen are set up, each polled key moves the cursor or
 * starts an action, and escape ends the program. The position lives in the globals cursorX and
 * cursorY, which the move functions keep inside the grid by stopping at its edges.
 */
#include "editor/editor.h"

#include "console/core/console.h"
#include "console/keyboard/keys.h"
#include "editor/editor_state.h"
#include "grid/display.h"
#include "grid/grid.h"
#include "levels/levels.h"

void moveCursorUp() {
  if (cursorY > 0) --cursorY;
}

void moveCursorLeft() {
  if (cursorX > 0) --cursorX;
}

void moveCursorRight() {
  if (GRID_WIDTH - 1 > cursorX) ++cursorX;
}

void moveCursorDown() {
  if (GRID_HEIGHT - 1 > cursorY) ++cursorY;
}

void quitEditor() {
  // Set before the clear, because a cleared screen takes the current colours.
  setColour(EXIT_COLOUR);
  clearScreen();
  endProgram();
}

void runEditor() {
  fillCellMask();
  createGrid();
  clearScreen();
  redrawScreen();
  cursorX = 0;
  cursorY = 0;

  const Text arrowUp{console::keyText(console::ExtendedKey::Up)};
  const Text arrowLeft{console::keyText(console::ExtendedKey::Left)};
  const Text arrowRight{console::keyText(console::ExtendedKey::Right)};
  const Text arrowDown{console::keyText(console::ExtendedKey::Down)};
  const Text escape = charText(27);

  for (;;) {
    key = pollKey();
    if (key.empty()) {
      // Nothing waiting: sleep until a key may have arrived.
      waitForKey();
      // Polls again, since waking does not promise a key; the highlight stays untouched.
      continue;
    }
    // Must come before the move, while cursorX and cursorY still name the old cell.
    unhighlightCursor();
    if (key == arrowUp) {
      moveCursorUp();
    } else if (key == arrowLeft) {
      moveCursorLeft();
    } else if (key == arrowRight) {
      moveCursorRight();
    } else if (key == arrowDown) {
      moveCursorDown();
    }
    highlightCursor();
    if (key == " ") toggleCell();
    if (key == "s" || key == "S") saveLevel();
    if (key == "c" || key == "C") loadLevel();
    if (key == escape) quitEditor();
  }
}
