#pragma once
// The renderer: pure; turns a screen model into the bytes that bring a
// colour text terminal from the frame last sent to this one (only the cells
// that differ, short cursor moves, colour changes only when the colour
// differs). Tests drive it on a buffer.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal/glyph_set.h"
#include "console/terminal/terminal_changes.h"
#include "console/text/screen.h"

namespace console {

// What the screen model shows at one moment.
struct Frame {
  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> cells{};
  int row = 1;
  int column = 1;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::Underline;
  int foreground = 7;  // the colour the next text takes

  static Frame of(const Screen& screen);
  const Cell& cell(int row, int column) const { return cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)]; }
};

class Renderer {
 public:
  struct Options {
    // The Linux console: bright colours through bold (its SGR 90-97 set a
    // bold that sticks), cursor size through "ESC [ ? n c", no DECSCUSR, no
    // cursor colour.
    bool linuxConsole = false;
    // Erases fill in the current background. Without it the blanks of the
    // black screen are painted instead, and nothing is erased in black.
    bool backgroundColourErase = true;
    // The glyphs in the terminal's character set.
    GlyphSet glyphs{};
    // The cell under a prompt's cursor in reverse (the entry's colour
    // behind black) as long as the terminal has reported no cursor colour:
    // its cursor's own colour is unknown then, and may be black, unseen on
    // the editor's black cells. Once a colour is reported, the cursor is
    // drawn light grey instead. Every terminal but the Linux console, whose
    // cursor is its own.
    bool reverseCursorCellWithoutColour = false;
  };

  Renderer() = default;
  explicit Renderer(Options options) : options_(std::move(options)) { changes_.setLinuxConsole(options_.linuxConsole); }

  // The terminal's size; a smaller one shows the part of the screen that
  // fits. Anything not positive counts as 80 x 25.
  void setSize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The terminal's content is unknown (first frame, resize, back from a
  // stop): the next frame clears it and paints everything.
  void invalidate();
  bool painted() const { return painted_; }

  // The bytes that bring the terminal to this frame.
  std::string render(const Screen& screen) { return render(Frame::of(screen)); }
  std::string render(const Frame& frame);
  // The last frame rendered, painted whole again.
  std::string repaint();
  // The last frame rendered again over what the terminal shows, for what
  // has changed since (a cursor colour reported); nothing while the
  // terminal's content is unknown.
  std::string refresh();

  // The terminal given back: the last changes, the cursor at the output
  // position, attributes reset, the cursor shown as it was found. A screen
  // left blank (the normal end) is erased in the terminal's own colours
  // instead, the cursor at the top-left. Nothing for a blank screen if
  // nothing was ever painted. The next render starts afresh.
  std::string handBack(const Screen& screen);
  // The same for a stop (SIGTSTP), from the last frame sent.
  std::string suspend();

  // What the prompts and the device changed on the terminal, and what
  // gives it back.
  TerminalChanges& changes() { return changes_; }
  const TerminalChanges& changes() const { return changes_; }

 private:
  struct Pen {
    int foreground = -1;  // 0-15, or -1: the terminal's default
    bool blink = false;
    int background = 0;
    bool bold = false;  // the Linux console's brightness
  };

  // Where the text cursor of a frame stands on the terminal.
  int cursorRow(const Frame& frame) const;
  int cursorColumn(const Frame& frame) const;
  // A cell as the terminal is to show it: its visual form, but the cell
  // under a visible text cursor (see cursorCell).
  Cell wanted(const Frame& frame, int row, int column) const;
  Cell cursorCell(const Frame& frame, const Cell& cell) const;
  bool reverseCursorCell() const;
  // The parts of a render, each adding its bytes to `out`: the terminal
  // cleared where its content is unknown; a screen blanked in one colour as
  // one erase (whether it was); the cells that differ; the text cursor.
  void startPainting(std::string& out);
  bool eraseWholeScreen(std::string& out, const Frame& frame);
  void drawChangedCells(std::string& out, const Frame& frame);
  void placeCursor(std::string& out, const Frame& frame);
  void setCursorShape(std::string& out, CursorShape shape);
  void moveTo(std::string& out, int row, int column);
  // The bytes that rewrite the cells from `from` up to `to` - 1 of a row with
  // the current pen, or nothing when some cell needs another pen.
  bool rewriteRun(std::string& out, int row, int from, int to) const;
  void setPen(std::string& out, const Cell& cell);
  void writeCell(std::string& out, int row, int column, const Cell& cell);
  // Erases the rest of a row when that is shorter than writing its blanks.
  bool eraseToEnd(std::string& out, const Frame& frame, int row, int column);
  // The cursor where the next text would go.
  void moveToOutputPosition(std::string& out, int row, int column);
  // The restore, and nothing known of the terminal any more.
  void finish(std::string& out);
  Cell& shown(int row, int column) { return shown_[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)]; }
  const Cell& shown(int row, int column) const {
    return shown_[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
  }
  int visibleRows() const;
  int visibleColumns() const;

  Options options_{};
  int rows_ = SCREEN_ROWS;
  int columns_ = SCREEN_COLUMNS;
  bool painted_ = false;
  // What the terminal shows, cells in their visual form (a blank keeps only
  // its background).
  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> shown_{};
  Frame last_{};
  bool haveLast_ = false;
  // The terminal's state as far as it is known.
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  Pen pen_{};
  int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape_ = -1;  // -1 unknown/default, else CursorShape
  TerminalChanges changes_;
};

}  // namespace console
