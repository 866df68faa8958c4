// The key loop on the in-memory console: keys in, screen cells and colours out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fixtures.h"
#include "grid/display.h"
#include "grid/grid.h"

namespace {

using keys::DOWN;
using keys::LEFT;
using keys::RIGHT;
using keys::UP;
const std::string ESCAPE = keys::ESC;
constexpr std::uint8_t GREEN = 2, RED = 4, WHITE = 15, GREY = 7;

struct Mark {
  int x, y;
};
// Zero-based grid positions, x first: a plus of five cells around (15, 10), and single cells at x
// = 4 and x = 24 on the same row.
constexpr Mark MARKS[] = {{4, 10}, {14, 10}, {15, 9}, {15, 10}, {15, 11}, {16, 10}, {24, 10}};

bool isMark(int x, int y) {
  for (const Mark& m : MARKS)
    if (m.x == x && m.y == y) return true;
  return false;
}

class EditorLoop : public ConsoleTest {
 protected:
  // Runs the editor on a key script; the end of the script ends the program.
  std::optional<int> run(const std::vector<std::string>& script) {
    device->keys.assign(script.begin(), script.end());  // one key each
    return exitStatusOf(runEditor);
  }

  // Grid positions count from 0 with x first, screen cells from 1 with the row first: (4, 10) is
  // row 11, column 5.
  static const console::Cell& cellAt(int x, int y) { return console::screen().cell(y + 1, x + 1); }
  // Copies all 2000 cells, code and colour, row by row, so that two runs can be compared after
  // fresh() has replaced the screen.
  static std::vector<console::Cell> snapshot() {
    std::vector<console::Cell> all;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) all.push_back(console::screen().cell(r, c));
    return all;
  }
};

TEST_F(EditorLoop, FirstScreenShowsTheGridTheMarksAndTheHelpLine) {
  EXPECT_EQ(run({}), 0);
  const console::Screen& screen = console::screen();
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 32; ++x) {
      EXPECT_EQ(cellAt(x, y).code, '.') << x << "," << y;
      EXPECT_EQ(cellAt(x, y).attribute, isMark(x, y) ? RED : GREEN) << x << "," << y;
    }
    // The string offsets count from 0: the grid fills columns 1 to 32, the border star stands in
    // column 36, and the 44 columns after it stay blank.
    EXPECT_EQ((screen.rowCodes(y + 1).substr(32, 4)), "   *");
    EXPECT_EQ((screen.rowCodes(y + 1).substr(36)), std::string(44, ' '));
  }
  EXPECT_EQ((screen.rowCodes(23)), std::string(80, ' '));
  const std::string help = "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci";
  EXPECT_EQ((screen.rowCodes(24).substr(0, help.size())), help);
  EXPECT_EQ(screen.cell(24, 1).attribute, RED);
  EXPECT_EQ(screen.cell(24, 52).attribute, RED);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 53) << "the help line has no line end";
  EXPECT_EQ(cursorX, 0);
  EXPECT_EQ(cursorY, 0);
  EXPECT_FALSE(screen.cursorVisible());
}

// Each script pushes past an edge. In the last one 40 RIGHT stop at x = 31, 30 DOWN stop at y =
// 21, and 3 UP then lead to 18; presses beyond the edge are not saved up, or UP would start from
// 30.
TEST_F(EditorLoop, CursorIsClampedAtAllFourEdges) {
  const struct {
    std::vector<std::string> keys;
    int x, y;
  } cases[] = {
      {{LEFT, LEFT, UP, UP}, 0, 0},
      {std::vector<std::string>(40, RIGHT), 31, 0},
      {std::vector<std::string>(30, DOWN), 0, 21},
      {[] {
         std::vector<std::string> k(40, RIGHT);
         k.insert(k.end(), 30, DOWN);
         k.insert(k.end(), 3, UP);
         return k;
       }(),
       31, 18},
  };
  for (const auto& c : cases) {
    fresh();
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(cursorX, c.x);
    EXPECT_EQ(cursorY, c.y);
    EXPECT_EQ(cellAt(c.x, c.y).attribute, WHITE);
    EXPECT_EQ((console::screen().rowCodes(c.y + 1).substr(32, 4)), "   *") << "never wraps";
  }
}

TEST_F(EditorLoop, ArrowMovesTheWhiteCellAndLeavesGreenBehind) {
  EXPECT_EQ(run({RIGHT, DOWN}), 0);
  EXPECT_EQ(cellAt(1, 1).attribute, WHITE);
  EXPECT_EQ(cellAt(1, 0).attribute, GREEN);
  EXPECT_EQ(cellAt(0, 0).attribute, GREEN);
}

TEST_F(EditorLoop, KeysThatDoNothingOnlyRedrawTheCursorCell) {
  // The explicit length keeps the two-byte key whole; built from the plain literal, the string
  // would end at its leading zero and be empty.
  const std::vector<std::string> idle = {"x", "H", std::string("\0G", 2), "\x03", "\r", "1"};
  for (const std::string& k : idle) {
    fresh();
    EXPECT_EQ(run({RIGHT}), 0);
    // The reference picture comes from the same script without the idle key, so any difference in
    // a cell's code or colour is that key's doing.
    const auto before = snapshot();
    fresh();
    EXPECT_EQ(run({RIGHT, k}), 0);
    EXPECT_EQ(snapshot(), before) << "key " << static_cast<int>(static_cast<unsigned char>(k[0]));
    EXPECT_EQ(cursorX, 1);
    EXPECT_EQ(cursorY, 0);
  }
}

TEST_F(EditorLoop, SpaceFlipsTheCellAndTwiceRestoresIt) {
  EXPECT_EQ(run({RIGHT, " "}), 0);
  EXPECT_EQ(cells(1, 0), 1);
  EXPECT_EQ(cellAt(1, 0).code, 219);
  EXPECT_EQ(cellAt(1, 0).attribute, WHITE);

  fresh();
  EXPECT_EQ(run({RIGHT, " ", " "}), 0);
  EXPECT_EQ(cells(1, 0), 0);
  EXPECT_EQ(cellAt(1, 0).code, '.');
  EXPECT_EQ(cellAt(1, 0).attribute, WHITE);
  // Cell (1, 0) is drawn in screen column 2, so the position after it is 3.
  EXPECT_EQ(console::screen().column(), 3) << "a cell leaves the position one column to its right";
}

TEST_F(EditorLoop, ReferenceCellsTurnGreenOnceTheCursorPassesAndRedAgainOnRedraw) {
  // Ten DOWN and five RIGHT lead over the mark to (5, 10); LEFT returns to (4, 10), where the
  // space flips it.
  std::vector<std::string> keys(10, DOWN);
  keys.insert(keys.end(), 5, RIGHT);  // over (4, 10) and on to (5, 10)
  keys.push_back(LEFT);
  keys.push_back(" ");  // flip the mark at (4, 10): white
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(cellAt(4, 10).attribute, WHITE);
  EXPECT_EQ(cellAt(4, 10).code, 219);
  EXPECT_EQ(cellAt(14, 10).attribute, RED);

  fresh();
  // The script still holds the earlier keys, so the second run repeats them from a fresh state and
  // then steps off the mark.
  keys.push_back(RIGHT);
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(cellAt(4, 10).attribute, GREEN);

  // Only the full redraw colours the marks red again. It keeps the flipped cell, since it changes
  // colours and the cursor position but not the grid.
  redrawScreen();
  EXPECT_EQ(cellAt(4, 10).attribute, RED);
  EXPECT_EQ(cellAt(4, 10).code, 219);
  EXPECT_EQ(cursorX, 0);
  EXPECT_EQ(cursorY, 0);
  EXPECT_EQ(console::screen().foreground(), MARK_COLOUR);
}

TEST_F(EditorLoop, EscapeLeavesABlankScreenInLightGrey) {
  EXPECT_EQ(run({RIGHT, " ", ESCAPE, "never read"}), 0);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ((console::screen().rowCodes(r)), std::string(80, ' ')) << r;
    EXPECT_EQ(console::screen().cell(r, 1).attribute, GREY);
  }
  EXPECT_EQ(console::screen().foreground(), 7);
  EXPECT_EQ(console::screen().row(), 1);
  EXPECT_EQ(console::screen().column(), 1);
  // Three of the four keys are taken: ESC ends the loop before the last one is read.
  EXPECT_EQ(device->keys.size(), 1u);
}

TEST_F(EditorLoop, AHungUpKeyboardInTheKeyLoopIsANormalEnd) {
  // This state applies once the script has run out, so both keys still act before the loop sees
  // the hang-up, and the flip must survive it.
  device->whenEmpty = console::InputState::HangUp;
  EXPECT_EQ(run({RIGHT, " "}), 0);
  EXPECT_EQ(cells(1, 0), 1);
}

}  // namespace
