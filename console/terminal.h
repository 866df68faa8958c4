#pragma once
// The real terminal: the screen model shown on a colour text terminal
// (xterm, VTE, tmux, kitty, the Linux console) and its keyboard decoded.
//
// Two parts:
// - Renderer: pure; turns a screen model into the bytes that bring the
//   terminal from the frame last sent to this one (only the cells that
//   differ, short cursor moves, colour changes only when the colour
//   differs). Tests drive it on a buffer.
// - TerminalDevice: the console::Device on real file descriptors: raw mode
//   on the keyboard terminal, one write per flush, the key decoder, the wait
//   in poll(2), the signals, and the restore that runs on every way out.
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <termios.h>

#include "console/device.h"
#include "console/keys.h"
#include "console/screen.h"

namespace console {

// What the screen model shows at one moment.
struct Frame {
  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> cells{};
  int row = 1;
  int column = 1;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::Underline;

  static Frame of(const Screen& screen);
  const Cell& cell(int row, int column) const { return cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)]; }
};

class Renderer {
 public:
  struct Options {
    // The Linux console: bright colours through bold (its SGR 90-97 set a
    // bold that sticks), cursor size through "ESC [ ? n c", no DECSCUSR.
    bool linuxConsole = false;
  };

  Renderer() = default;
  explicit Renderer(Options options) : options_(options) {}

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

  // The terminal given back: the last changes, the cursor at the output
  // position, attributes reset, the cursor shown in its default shape.
  // Nothing if nothing was ever painted. The next render starts afresh.
  std::string handBack(const Screen& screen);
  // The same for a stop (SIGTSTP), from the last frame sent.
  std::string suspend();

  // The prepared restore for the emergency paths (no cursor move).
  static std::string_view restoreSequence(bool linuxConsole);

 private:
  struct Pen {
    int foreground = -1;  // 0-15, or -1: the terminal's default
    bool blink = false;
    int background = 0;
    bool bold = false;  // the Linux console's brightness
  };

  void moveTo(std::string& out, int row, int column);
  // The bytes that rewrite the cells from `from` up to `to` - 1 of a row with
  // the current pen, or nothing when some cell needs another pen.
  bool rewriteRun(std::string& out, int row, int from, int to) const;
  void setPen(std::string& out, const Cell& cell);
  void writeCell(std::string& out, int row, int column, const Cell& cell);
  // Erases the rest of a row when that is shorter than writing its blanks.
  bool eraseToEnd(std::string& out, const Frame& frame, int row, int column);
  void finish(std::string& out, int row, int column);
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
};

// Where a TerminalDevice reads and draws.
struct TerminalSetup {
  int inputFd = 0;
  bool inputIsTerminal = false;  // decoded keys and raw mode on inputFd; else one byte per key
  int outputFd = -1;             // the terminal the screen is drawn on; -1: nowhere
  bool outputIsConsole = false;  // standard output is that terminal
  int standardOutputFd = 1;      // reports when standard output is not the console
  bool linuxConsole = false;
  // Take over the process's signals (SIGTERM, SIGTSTP, SIGWINCH, fatal ones,
  // atexit, std::terminate). Only one such device at a time.
  bool handleSignals = false;
  bool ownsOutputFd = false;
};

class TerminalDevice : public Device {
 public:
  // The process's own streams: keys from standard input (decoded when it is
  // a terminal), the screen on standard output when it is a terminal, else
  // on /dev/tty, else nowhere; signals handled.
  static std::unique_ptr<TerminalDevice> forProcess();

  explicit TerminalDevice(const TerminalSetup& setup);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const Screen& screen) override;
  void bell() override;
  KeyRead readKey() override;
  void waitForInput() override;
  void discardTypeahead() override;
  void pause(std::chrono::milliseconds duration) override;
  bool inputIsConsole() const override { return setup_.inputIsTerminal; }
  bool outputIsConsole() const override { return setup_.outputIsConsole; }
  void writeStandardOutput(std::string_view bytes) override;
  void handBack(const Screen& screen) override;

  // For tests and the benchmark.
  const Renderer& renderer() const { return renderer_; }
  std::size_t bytesWritten() const { return bytesWritten_; }
  std::size_t writes() const { return writes_; }

 private:
  void enterRawMode();
  void leaveRawMode(bool drain);
  void updateSize();
  void send(std::string_view bytes);
  void readAvailable();
  void handleSignals();
  void suspend();
  void resume();
  void resize();

  TerminalSetup setup_;
  Renderer renderer_;
  KeyDecoder decoder_;
  termios saved_{};
  bool haveSaved_ = false;
  bool rawMode_ = false;
  bool hungUp_ = false;
  bool inputEnded_ = false;
  bool outputDead_ = false;
  bool handedBack_ = false;
  bool signalsInstalled_ = false;
  std::size_t bytesWritten_ = 0;
  std::size_t writes_ = 0;
};

}  // namespace console
