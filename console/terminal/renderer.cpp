#include "console/terminal/renderer.h"

#include <algorithm>
#include <string>

#include "console/text/sgr_colour.h"

namespace console {

// ===========================================================================
// Frame

Frame Frame::of(const Screen& screen) {
  Frame frame;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      frame.cells[static_cast<std::size_t>((r - 1) * SCREEN_COLUMNS + c - 1)] = screen.cell(r, c);
    }
  }
  frame.row = screen.row();
  frame.column = screen.column();
  frame.cursorVisible = screen.cursorVisible();
  frame.cursorShape = screen.cursorShape();
  frame.foreground = screen.foreground();
  return frame;
}

// ===========================================================================
// Renderer

namespace {

constexpr std::uint8_t BLINK = 0x80;

bool isBlank(std::uint8_t code) { return code == 0 || code == ' '; }

// A cell as it looks: a blank shows only its background.
Cell visual(const Cell& cell) {
  if (isBlank(cell.code)) return Cell{' ', static_cast<std::uint8_t>(cell.attribute & 0x70)};
  return cell;
}

int foregroundOf(const Cell& cell) { return cell.attribute & 0x0F; }
int backgroundOf(const Cell& cell) { return (cell.attribute >> 4) & 0x07; }

// A blank shows no text colour, but the blank under the text cursor, which
// carries one (see Renderer::wanted).
bool carriesForeground(const Cell& cell) { return !isBlank(cell.code) || foregroundOf(cell) != 0; }

bool blinkOf(const Cell& cell) { return (cell.attribute & BLINK) != 0; }

std::string number(int value) { return std::to_string(value); }

// "ESC [ n X", with n left out when it is 1.
std::string csi(int n, char final) { return n == 1 ? std::string("\x1b[") + final : "\x1b[" + number(n) + final; }

// What the terminal shows before a terminal without background-colour erase
// is painted: no cell looks like this, so every cell is written.
constexpr Cell UNPAINTED{0, 0xFF};

// The text cursor in light grey while a prompt shows it: the terminal's own
// cursor colour may be its default foreground, black on a light theme, and
// invisible on the editor's black cells.
constexpr std::string_view CURSOR_COLOUR = "\x1b]12;rgb:c0/c0/c0\x1b\\";

bool blankScreen(const Screen& screen) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      if (!(visual(screen.cell(r, c)) == Cell{' ', 0x00})) return false;
    }
  }
  return true;
}

}  // namespace

void Renderer::setSize(int rows, int columns) {
  rows_ = rows > 0 ? rows : SCREEN_ROWS;
  columns_ = columns > 0 ? columns : SCREEN_COLUMNS;
}

int Renderer::visibleRows() const { return std::min(rows_, SCREEN_ROWS); }
int Renderer::visibleColumns() const { return std::min(columns_, SCREEN_COLUMNS); }

void Renderer::invalidate() {
  painted_ = false;
  cursorKnown_ = false;
  cursorShown_ = -1;
  cursorShape_ = -1;
}

int Renderer::cursorRow(const Frame& frame) const { return std::min(frame.row, visibleRows()); }
int Renderer::cursorColumn(const Frame& frame) const { return std::min(frame.column, visibleColumns()); }

Cell Renderer::wanted(const Frame& frame, int row, int column) const {
  const Cell cell = visual(frame.cell(row, column));
  if (!frame.cursorVisible || row != cursorRow(frame) || column != cursorColumn(frame)) return cell;
  return cursorCell(frame, cell);
}

Cell Renderer::cursorCell(const Frame& frame, const Cell& cell) const {
  const bool blank = cell.code == ' ';
  // Terminals that draw the text cursor in the colour of its cell's text
  // show it only where that colour shows on black: the entry's own colour,
  // never black.
  int foreground = blank ? frame.foreground & 0x0F : foregroundOf(cell);
  if (foreground == 0) foreground = 7;
  if (reverseCursorCell()) {
    // The cell itself shows where the cursor is, whatever colour the cursor
    // is drawn in, and both the underline and the block show on it.
    const int behind = (foreground & 0x07) == 0 ? 7 : foreground & 0x07;
    return Cell{cell.code, static_cast<std::uint8_t>(behind << 4 | backgroundOf(cell))};
  }
  if (!blank) return cell;
  return Cell{' ', static_cast<std::uint8_t>((cell.attribute & 0x70) | foreground)};
}

bool Renderer::reverseCursorCell() const {
  return options_.reverseCursorCellWithoutColour && !changes_.cursorColourCanBeRestored();
}

bool Renderer::rewriteRun(std::string& out, int row, int from, int to) const {
  for (int c = from; c < to; ++c) {
    const Cell& cell = shown(row, c);
    if (backgroundOf(cell) != pen_.background) return false;
    if (carriesForeground(cell) && (foregroundOf(cell) != pen_.foreground || blinkOf(cell) != pen_.blink)) return false;
  }
  for (int c = from; c < to; ++c) out += options_.glyphs.glyph(shown(row, c).code);
  return true;
}

void Renderer::moveTo(std::string& out, int row, int column) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;

  // Absolute: "ESC [ H", "ESC [ r H", "ESC [ r ; c H".
  std::string best = row == 1 && column == 1 ? std::string("\x1b[H")
                     : column == 1           ? "\x1b[" + number(row) + "H"
                                             : "\x1b[" + number(row) + ";" + number(column) + "H";
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  if (cursorKnown_) {
    // Horizontal moves within a row, from column `from`.
    auto horizontal = [&](int from, int target, bool mayRewrite) {
      std::string moves[4];
      int count = 0;
      const int delta = target - from;
      if (delta == 0) {
        moves[count++] = "";
      } else if (delta > 0) {
        moves[count++] = csi(delta, 'C');
        if (mayRewrite && delta <= 16) {
          std::string run;
          if (rewriteRun(run, row, from, target)) moves[count++] = run;
        }
      } else {
        moves[count++] = -delta <= 4 ? std::string(static_cast<std::size_t>(-delta), '\b') : csi(-delta, 'D');
        if (target == 1) moves[count++] = "\r";
      }
      moves[count++] = target == 1 ? std::string("\x1b[G") : "\x1b[" + number(target) + "G";
      std::string shortest = moves[0];
      for (int i = 1; i < count; ++i) {
        if (moves[i].size() < shortest.size()) shortest = moves[i];
      }
      return shortest;
    };

    const int rowDelta = row - cursorRow_;
    if (rowDelta == 0) {
      consider(horizontal(cursorColumn_, column, true));
    } else {
      std::string vertical = rowDelta > 0 ? csi(rowDelta, 'B') : csi(-rowDelta, 'A');
      std::string absolute = "\x1b[" + number(row) + "d";
      if (absolute.size() < vertical.size()) vertical = absolute;
      consider(vertical + horizontal(cursorColumn_, column, false));
      // The next row from its start: CR LF never scrolls here, since the
      // target row exists below.
      if (rowDelta == 1) consider("\r\n" + horizontal(1, column, true));
    }
  }
  out += best;
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Renderer::setPen(std::string& out, const Cell& cell) {
  std::string parameters;
  auto add = [&parameters](std::string_view p) {
    if (!parameters.empty()) parameters += ';';
    parameters += p;
  };
  if (carriesForeground(cell)) {
    const int foreground = foregroundOf(cell);
    if (options_.linuxConsole) {
      const bool bright = foreground >= 8;
      if (pen_.foreground < 0 || bright != pen_.bold) add(bright ? "1" : "22");
      if (pen_.foreground < 0 || (pen_.foreground & 7) != (foreground & 7)) {
        add(number(sgr::foreground(foreground & 7)));
      }
      pen_.bold = bright;
    } else if (foreground != pen_.foreground) {
      add(number(sgr::foreground(foreground)));
    }
    pen_.foreground = foreground;
    if (blinkOf(cell) != pen_.blink) {
      add(blinkOf(cell) ? "5" : "25");
      pen_.blink = blinkOf(cell);
    }
  }
  if (backgroundOf(cell) != pen_.background) {
    add(number(sgr::background(backgroundOf(cell))));
    pen_.background = backgroundOf(cell);
  }
  if (!parameters.empty()) out += "\x1b[" + parameters + "m";
}

void Renderer::writeCell(std::string& out, int row, int column, const Cell& cell) {
  moveTo(out, row, column);
  setPen(out, cell);
  out += options_.glyphs.glyph(cell.code);
  shown(row, column) = cell;
  ++cursorColumn_;
  // At the terminal's last column the cursor waits to wrap; where it stands
  // then differs between terminals, so the next move is absolute.
  if (column >= columns_) cursorKnown_ = false;
}

bool Renderer::eraseToEnd(std::string& out, const Frame& frame, int row, int column) {
  if (!options_.backgroundColourErase) return false;
  // Worth it when the rest of the row is blank in one colour and at least
  // three of its cells change: "ESC [ K" erases to the end of the row.
  const int columns = visibleColumns();
  const Cell blank = wanted(frame, row, column);
  int changed = 0;
  for (int c = column; c <= columns; ++c) {
    const Cell want = wanted(frame, row, c);
    if (!(want == blank)) return false;
    if (!(want == shown(row, c))) ++changed;
  }
  if (changed < 3) return false;
  moveTo(out, row, column);
  setPen(out, blank);
  out += "\x1b[K";
  for (int c = column; c <= columns; ++c) shown(row, c) = blank;
  return true;
}

std::string Renderer::render(const Frame& frame) {
  std::string out;
  if (!painted_) startPainting(out);
  if (!eraseWholeScreen(out, frame)) drawChangedCells(out, frame);
  placeCursor(out, frame);
  last_ = frame;
  haveLast_ = true;
  return out;
}

void Renderer::startPainting(std::string& out) {
  pen_ = Pen{};
  if (options_.backgroundColourErase) {
    // Hide the cursor, reset the attributes with a black background, clear.
    out += "\x1b[?25l\x1b[0;40m\x1b[2J";
    shown_.fill(Cell{' ', 0x00});
  } else {
    // Erased cells would show the terminal's own background: every cell
    // is painted, and an erase in the terminal's colours only clears what
    // lies beyond the screen.
    out += "\x1b[?25l\x1b[0m";
    if (rows_ > SCREEN_ROWS || columns_ > SCREEN_COLUMNS) out += "\x1b[2J";
    pen_.background = -1;
    shown_.fill(UNPAINTED);
  }
  cursorShown_ = 0;
  cursorKnown_ = false;
  painted_ = true;
}

bool Renderer::eraseWholeScreen(std::string& out, const Frame& frame) {
  if (!options_.backgroundColourErase) return false;
  // One erase (it takes the background of the pen, as the first frame's
  // does) instead of a blank per cell, where more than a few cells change.
  const Cell corner = wanted(frame, 1, 1);
  if (corner.code != ' ') return false;
  int changed = 0;
  for (int r = 1; r <= visibleRows(); ++r) {
    for (int c = 1; c <= visibleColumns(); ++c) {
      const Cell want = wanted(frame, r, c);
      if (!(want == corner)) return false;
      if (!(want == shown(r, c))) ++changed;
    }
  }
  if (changed <= 8) return false;
  setPen(out, corner);
  out += "\x1b[2J";
  shown_.fill(corner);
  return true;
}

void Renderer::drawChangedCells(std::string& out, const Frame& frame) {
  for (int r = 1; r <= visibleRows(); ++r) {
    for (int c = 1; c <= visibleColumns(); ++c) {
      const Cell want = wanted(frame, r, c);
      if (want == shown(r, c)) continue;
      if (want.code == ' ' && eraseToEnd(out, frame, r, c)) break;
      writeCell(out, r, c, want);
    }
  }
}

void Renderer::placeCursor(std::string& out, const Frame& frame) {
  if (!frame.cursorVisible) {
    if (cursorShown_ != 0) {
      out += "\x1b[?25l";
      cursorShown_ = 0;
    }
    return;
  }
  moveTo(out, cursorRow(frame), cursorColumn(frame));
  setCursorShape(out, frame.cursorShape);
  if (!changes_.cursorColourIsChanged() && !options_.linuxConsole && changes_.cursorColourCanBeRestored()) {
    out += CURSOR_COLOUR;
    changes_.cursorColourChanged();
  }
  if (cursorShown_ != 1) {
    out += "\x1b[?25h";
    cursorShown_ = 1;
  }
}

void Renderer::setCursorShape(std::string& out, CursorShape shape) {
  if (cursorShape_ == static_cast<int>(shape)) return;
  // Blinking underline for overwrite, blinking block for insert; the Linux
  // console has the lower half of the cell for insert.
  if (options_.linuxConsole) {
    out += shape == CursorShape::Block ? "\x1b[?4c" : "\x1b[?2c";
  } else {
    out += shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
  }
  cursorShape_ = static_cast<int>(shape);
  changes_.cursorShapeChanged();
}

std::string Renderer::repaint() {
  if (!haveLast_) return {};
  invalidate();
  return render(last_);
}

std::string Renderer::refresh() {
  if (!haveLast_ || !painted_) return {};
  return render(last_);
}

void Renderer::moveToOutputPosition(std::string& out, int row, int column) {
  const int rows = visibleRows();
  const int columns = visibleColumns();
  row = std::min(row, rows);
  if (column > SCREEN_COLUMNS) {
    // Past the right edge: the next text starts on the next line.
    if (row < rows_) {
      moveTo(out, row + 1, 1);
    } else {
      moveTo(out, row, columns);
      out += "\r\n";
    }
  } else {
    moveTo(out, row, std::min(column, columns));
  }
}

void Renderer::finish(std::string& out) {
  out += changes_.cursorRestore();
  changes_.cursorGivenBack();
  invalidate();
  pen_ = Pen{};
}

std::string Renderer::handBack(const Screen& screen) {
  const bool blank = blankScreen(screen);
  if (!painted_ && blank) return {};
  std::string out;
  if (blank) {
    // The normal end leaves the screen blank: blank in the terminal's own
    // colours, so that what the shell writes next matches it.
    finish(out);
    out += "\x1b[2J\x1b[H";
    return out;
  }
  out = render(screen);
  moveToOutputPosition(out, screen.row(), screen.column());
  finish(out);
  return out;
}

std::string Renderer::suspend() {
  if (!painted_ || !haveLast_) return {};
  std::string out;
  moveToOutputPosition(out, last_.row, last_.column);
  finish(out);
  return out;
}

}  // namespace console
