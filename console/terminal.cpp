#include "console/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/cp437.h"
#include "console/program_exit.h"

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

// The console's colour numbers have blue in bit 0 and red in bit 2; ANSI's
// the other way round: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey become SGR 30, 34, 32, 36, 31, 35, 33, 37.
constexpr int ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};
bool blinkOf(const Cell& cell) { return (cell.attribute & BLINK) != 0; }

std::string number(int value) { return std::to_string(value); }

// "ESC [ n X", with n left out when it is 1.
std::string csi(int n, char final) { return n == 1 ? std::string("\x1b[") + final : "\x1b[" + number(n) + final; }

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

std::string_view Renderer::restoreSequence(bool linuxConsole) {
  return linuxConsole ? std::string_view("\x1b[0m\x1b[?0c\x1b[?25h") : std::string_view("\x1b[0m\x1b[0 q\x1b[?25h");
}

bool Renderer::rewriteRun(std::string& out, int row, int from, int to) const {
  for (int c = from; c < to; ++c) {
    const Cell& cell = shown(row, c);
    if (backgroundOf(cell) != pen_.background) return false;
    if (!isBlank(cell.code) && (foregroundOf(cell) != pen_.foreground || blinkOf(cell) != pen_.blink)) return false;
  }
  for (int c = from; c < to; ++c) out += cp437::glyph(shown(row, c).code);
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
  if (!isBlank(cell.code)) {
    const int foreground = foregroundOf(cell);
    if (options_.linuxConsole) {
      const bool bright = foreground >= 8;
      if (pen_.foreground < 0 || bright != pen_.bold) add(bright ? "1" : "22");
      if (pen_.foreground < 0 || (pen_.foreground & 7) != (foreground & 7)) {
        add(number(30 + ANSI_COLOUR[foreground & 7]));
      }
      pen_.bold = bright;
    } else if (foreground != pen_.foreground) {
      add(number((foreground < 8 ? 30 : 90) + ANSI_COLOUR[foreground & 7]));
    }
    pen_.foreground = foreground;
    if (blinkOf(cell) != pen_.blink) {
      add(blinkOf(cell) ? "5" : "25");
      pen_.blink = blinkOf(cell);
    }
  }
  if (backgroundOf(cell) != pen_.background) {
    add(number(40 + ANSI_COLOUR[backgroundOf(cell)]));
    pen_.background = backgroundOf(cell);
  }
  if (!parameters.empty()) out += "\x1b[" + parameters + "m";
}

void Renderer::writeCell(std::string& out, int row, int column, const Cell& cell) {
  moveTo(out, row, column);
  setPen(out, cell);
  out += cp437::glyph(cell.code);
  shown(row, column) = cell;
  ++cursorColumn_;
  // At the terminal's last column the cursor waits to wrap; where it stands
  // then differs between terminals, so the next move is absolute.
  if (column >= columns_) cursorKnown_ = false;
}

bool Renderer::eraseToEnd(std::string& out, const Frame& frame, int row, int column) {
  // Worth it when the rest of the row is blank in one colour and at least
  // three of its cells change: "ESC [ K" erases to the end of the row.
  const int columns = visibleColumns();
  const Cell blank = visual(frame.cell(row, column));
  int changed = 0;
  for (int c = column; c <= columns; ++c) {
    const Cell want = visual(frame.cell(row, c));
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
  if (!painted_) {
    // Hide the cursor, reset the attributes with a black background, clear.
    out += "\x1b[?25l\x1b[0;40m\x1b[2J";
    cursorShown_ = 0;
    pen_ = Pen{};
    shown_.fill(Cell{' ', 0x00});
    cursorKnown_ = false;
    painted_ = true;
  }
  const int rows = visibleRows();
  const int columns = visibleColumns();

  // A screen blanked in one colour: one erase (it takes the background of
  // the pen, as the first frame's does) instead of a blank per cell.
  const Cell corner = visual(frame.cell(1, 1));
  bool allBlank = corner.code == ' ';
  int changed = 0;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell want = visual(frame.cell(r, c));
      allBlank = allBlank && want == corner;
      if (!(want == shown(r, c))) ++changed;
    }
  }
  if (changed == 0) {
    // nothing to draw
  } else if (allBlank && changed > 8) {
    setPen(out, corner);
    out += "\x1b[2J";
    shown_.fill(corner);
  } else {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        const Cell want = visual(frame.cell(r, c));
        if (want == shown(r, c)) continue;
        if (want.code == ' ' && eraseToEnd(out, frame, r, c)) break;
        writeCell(out, r, c, want);
      }
    }
  }
  if (frame.cursorVisible) {
    moveTo(out, std::min(frame.row, rows), std::min(frame.column, columns));
    const int shape = static_cast<int>(frame.cursorShape);
    if (cursorShape_ != shape) {
      // Blinking underline for overwrite, blinking block for insert.
      if (options_.linuxConsole) {
        out += frame.cursorShape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
      } else {
        out += frame.cursorShape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
      }
      cursorShape_ = shape;
    }
    if (cursorShown_ != 1) {
      out += "\x1b[?25h";
      cursorShown_ = 1;
    }
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
  last_ = frame;
  haveLast_ = true;
  return out;
}

std::string Renderer::repaint() {
  if (!haveLast_) return {};
  invalidate();
  return render(last_);
}

void Renderer::finish(std::string& out, int row, int column) {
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
  out += restoreSequence(options_.linuxConsole);
  invalidate();
  pen_ = Pen{};
}

std::string Renderer::handBack(const Screen& screen) {
  if (!painted_) return {};
  std::string out = render(screen);
  finish(out, screen.row(), screen.column());
  return out;
}

std::string Renderer::suspend() {
  if (!painted_ || !haveLast_) return {};
  std::string out;
  finish(out, last_.row, last_.column);
  return out;
}

// ===========================================================================
// The restore: every change made to the terminal registers its undo here.
// The entries are plain data so that a fatal signal's handler can run them
// with async-signal-safe calls only; the run is idempotent.

namespace {

struct Undo {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  // Terminal settings to put back, or bytes to write.
  bool isSettings = false;
  termios settings{};
  char bytes[64] = {};
  std::size_t length = 0;
};

enum UndoSlot { RAW_MODE = 0, SCREEN = 1, UNDO_SLOTS = 2 };
Undo undos[UNDO_SLOTS];

void armSettings(int fd, const termios& settings) {
  Undo& u = undos[RAW_MODE];
  u.armed = 0;
  u.fd = fd;
  u.isSettings = true;
  u.settings = settings;
  u.armed = 1;
}

void armBytes(int fd, std::string_view bytes) {
  Undo& u = undos[SCREEN];
  if (u.armed && u.fd == fd) return;
  u.armed = 0;
  u.fd = fd;
  u.isSettings = false;
  u.length = std::min(bytes.size(), sizeof u.bytes);
  std::memcpy(u.bytes, bytes.data(), u.length);
  u.armed = 1;
}

void disarm(UndoSlot slot) { undos[slot].armed = 0; }

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restoreTerminal() {
  const int savedErrno = errno;
  for (int i = UNDO_SLOTS - 1; i >= 0; --i) {
    Undo& u = undos[i];
    if (!u.armed) continue;
    u.armed = 0;
    if (u.isSettings) {
      (void)tcsetattr(u.fd, TCSANOW, &u.settings);
    } else {
      const char* p = u.bytes;
      std::size_t left = u.length;
      while (left > 0) {
        const ssize_t n = write(u.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
  }
  errno = savedErrno;
}

// Signals: the handlers only record; the device acts in its waits.
constexpr int RECORDED[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int FATAL[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int MAX_SIGNAL = 65;

volatile sig_atomic_t pendingSignal[MAX_SIGNAL] = {};
volatile sig_atomic_t anySignal = 0;
int wakeRead = -1;
int wakeWrite = -1;
struct sigaction previousRecorded[std::size(RECORDED)];
struct sigaction previousFatal[std::size(FATAL)];
std::terminate_handler previousTerminate = nullptr;
bool processHooksInstalled = false;

extern "C" void recordSignal(int sig) {
  const int savedErrno = errno;
  if (sig > 0 && sig < MAX_SIGNAL) pendingSignal[sig] = 1;
  anySignal = 1;
  if (wakeWrite >= 0) {
    const char byte = static_cast<char>(sig);
    (void)!write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

extern "C" void fatalSignal(int sig) {
  // SA_RESETHAND has put the default action back; SA_NODEFER lets the raise
  // below end the process at once, with the signal's own status.
  restoreTerminal();
  raise(sig);
}

extern "C" void restoreAtExit() { restoreTerminal(); }

[[noreturn]] void restoreAndTerminate() {
  restoreTerminal();
  if (previousTerminate != nullptr && previousTerminate != &restoreAndTerminate) previousTerminate();
  std::abort();
}

void installRecorder(int sig, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns and the loop acts
  sigaction(sig, &action, previous);
}

void installSignals() {
  if (wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      wakeRead = fds[0];
      wakeWrite = fds[1];
    }
  }
  for (std::size_t i = 0; i < std::size(RECORDED); ++i) installRecorder(RECORDED[i], &previousRecorded[i]);
  for (std::size_t i = 0; i < std::size(FATAL); ++i) {
    struct sigaction action {};
    action.sa_handler = fatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(FATAL[i], &action, &previousFatal[i]);
  }
  if (!processHooksInstalled) {
    std::atexit(restoreAtExit);
    previousTerminate = std::set_terminate(restoreAndTerminate);
    processHooksInstalled = true;
  }
}

void uninstallSignals() {
  for (std::size_t i = 0; i < std::size(RECORDED); ++i) sigaction(RECORDED[i], &previousRecorded[i], nullptr);
  for (std::size_t i = 0; i < std::size(FATAL); ++i) sigaction(FATAL[i], &previousFatal[i], nullptr);
}

bool takeSignal(int sig) {
  if (!pendingSignal[sig]) return false;
  pendingSignal[sig] = 0;
  return true;
}

void drainWakePipe() {
  if (wakeRead < 0) return;
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

KeyDecoder::Time now() { return KeyDecoder::Clock::now(); }

// Milliseconds until a time point, rounded up so that a wait never ends
// before its deadline (and never spins).
int millisecondsUntil(KeyDecoder::Time when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now()).count();
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

bool terminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

// A standard stream that is closed gets /dev/null, so that no descriptor
// the device opens later is taken for it.
void ensureOpen(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int opened = open("/dev/null", flags | O_CLOEXEC);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

}  // namespace

// ===========================================================================
// TerminalDevice

std::unique_ptr<TerminalDevice> TerminalDevice::forProcess() {
  ensureOpen(STDIN_FILENO, O_RDONLY);
  ensureOpen(STDOUT_FILENO, O_WRONLY);
  ensureOpen(STDERR_FILENO, O_WRONLY);
  TerminalSetup setup;
  setup.inputFd = STDIN_FILENO;
  setup.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  setup.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  setup.standardOutputFd = STDOUT_FILENO;
  if (setup.outputIsConsole) {
    setup.outputFd = STDOUT_FILENO;
  } else {
    setup.outputFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    setup.ownsOutputFd = setup.outputFd >= 0;
  }
  const char* term = std::getenv("TERM");
  setup.linuxConsole = term != nullptr && std::strcmp(term, "linux") == 0;
  setup.handleSignals = true;
  return std::make_unique<TerminalDevice>(setup);
}

TerminalDevice::TerminalDevice(const TerminalSetup& setup)
    : setup_(setup), renderer_(Renderer::Options{setup.linuxConsole}) {
  if (setup_.handleSignals) {
    installSignals();
    signalsInstalled_ = true;
  }
  updateSize();
  if (setup_.inputIsTerminal) enterRawMode();
}

TerminalDevice::~TerminalDevice() {
  if (!handedBack_) {
    restoreTerminal();
    rawMode_ = false;
  }
  if (signalsInstalled_) uninstallSignals();
  if (setup_.ownsOutputFd && setup_.outputFd >= 0) close(setup_.outputFd);
}

void TerminalDevice::enterRawMode() {
  termios current{};
  if (tcgetattr(setup_.inputFd, &current) != 0) return;
  if (!haveSaved_) {
    saved_ = current;
    haveSaved_ = true;
  }
  termios raw = saved_;
  // No canonical mode, echo, signal keys or literal-next; no flow control
  // (Ctrl+S, Ctrl+Q are keys); no CR/NL mapping (Enter is 13); a break is
  // ignored (Ctrl+Break gives no key). Output processing stays as it was.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | IXANY | PARMRK | INPCK);
  raw.c_iflag |= IGNBRK;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  armSettings(setup_.inputFd, saved_);
  while (tcsetattr(setup_.inputFd, TCSANOW, &raw) != 0 && errno == EINTR) {
  }
  rawMode_ = true;
}

void TerminalDevice::leaveRawMode(bool drain) {
  disarm(RAW_MODE);
  if (!rawMode_) return;
  rawMode_ = false;
  while (tcsetattr(setup_.inputFd, drain ? TCSADRAIN : TCSANOW, &saved_) != 0 && errno == EINTR) {
  }
}

void TerminalDevice::updateSize() {
  int rows = 0, columns = 0;
  if (terminalSize(setup_.outputFd, rows, columns)) {
    renderer_.setSize(rows, columns);
  } else {
    renderer_.setSize(SCREEN_ROWS, SCREEN_COLUMNS);
  }
}

void TerminalDevice::send(std::string_view bytes) {
  if (bytes.empty() || setup_.outputFd < 0 || outputDead_) return;
  ++writes_;
  while (!bytes.empty()) {
    const ssize_t n = write(setup_.outputFd, bytes.data(), bytes.size());
    if (n > 0) {
      bytesWritten_ += static_cast<std::size_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{setup_.outputFd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    outputDead_ = true;  // hung up or closed: the model runs on, unseen
    return;
  }
}

void TerminalDevice::present(const Screen& screen) {
  if (handedBack_ || setup_.outputFd < 0 || outputDead_) return;
  const std::string bytes = renderer_.render(screen);
  if (bytes.empty()) return;
  armBytes(setup_.outputFd, Renderer::restoreSequence(setup_.linuxConsole));
  send(bytes);
}

void TerminalDevice::bell() { send("\a"); }

void TerminalDevice::readAvailable() {
  char buffer[1024];
  while (decoder_.space() > 0) {
    pollfd p{setup_.inputFd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (p.revents & POLLNVAL) {
      hungUp_ = true;
      return;
    }
    const ssize_t n = read(setup_.inputFd, buffer, std::min(sizeof buffer, decoder_.space()));
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now());
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    hungUp_ = true;  // end of file or EIO: the terminal has gone
    return;
  }
}

KeyRead TerminalDevice::readKey() {
  handleSignals();
  if (setup_.inputIsTerminal) {
    if (hungUp_) return {InputState::HangUp, {}};
    readAvailable();
    if (hungUp_) return {InputState::HangUp, {}};
    if (auto key = decoder_.next(now())) return {InputState::Key, std::move(*key)};
    return {InputState::None, {}};
  }
  // Redirected standard input: one byte per key, waiting for it.
  while (!inputEnded_) {
    pollfd fds[2] = {{setup_.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = poll(fds, signalsInstalled_ ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) {
      inputEnded_ = true;
      break;
    }
    handleSignals();
    if (ready <= 0 || fds[0].revents == 0) continue;
    char byte = 0;
    const ssize_t n = read(setup_.inputFd, &byte, 1);
    if (n == 1) return {InputState::Key, std::string(1, byte)};
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    inputEnded_ = true;
  }
  return {InputState::End, {}};
}

void TerminalDevice::waitForInput() {
  handleSignals();
  if (!setup_.inputIsTerminal || hungUp_) return;  // readKey waits, or there is nothing to wait for
  int timeout = -1;
  if (auto deadline = decoder_.deadline()) {
    timeout = millisecondsUntil(*deadline);
    if (timeout == 0) return;
  }
  pollfd fds[2] = {{setup_.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  poll(fds, signalsInstalled_ ? 2 : 1, timeout);
  handleSignals();
}

void TerminalDevice::discardTypeahead() {
  if (!setup_.inputIsTerminal) return;
  tcflush(setup_.inputFd, TCIFLUSH);
  decoder_.clear();
}

void TerminalDevice::pause(std::chrono::milliseconds duration) {
  const auto until = now() + duration;
  for (;;) {
    handleSignals();
    const int left = millisecondsUntil(until);
    if (left == 0) return;
    pollfd p{wakeRead, POLLIN, 0};
    poll(&p, signalsInstalled_ ? 1 : 0, left);
  }
}

void TerminalDevice::writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(setup_.standardOutputFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalDevice::handBack(const Screen& screen) {
  if (handedBack_) return;
  handedBack_ = true;
  if (setup_.outputFd >= 0 && !outputDead_) send(renderer_.handBack(screen));
  disarm(SCREEN);
  leaveRawMode(!hungUp_ && !outputDead_);
  restoreTerminal();
  if (signalsInstalled_) {
    uninstallSignals();
    signalsInstalled_ = false;
  }
}

void TerminalDevice::handleSignals() {
  if (!signalsInstalled_ || !anySignal) return;
  anySignal = 0;
  drainWakePipe();
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    // Main catches this, hands the console back and returns the status.
    if (takeSignal(sig)) throw ProgramExit{128 + sig};
  }
  if (takeSignal(SIGTSTP)) suspend();
  if (takeSignal(SIGCONT)) resume();
  if (takeSignal(SIGWINCH)) resize();
}

void TerminalDevice::suspend() {
  send(renderer_.suspend());
  disarm(SCREEN);
  leaveRawMode(true);
  // Stop as the default action would, then carry on here when continued.
  struct sigaction defaultAction {}, ours {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(SIGTSTP, &defaultAction, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  pendingSignal[SIGCONT] = 0;
  resume();
}

void TerminalDevice::resume() {
  if (setup_.inputIsTerminal) enterRawMode();
  resize();
}

void TerminalDevice::resize() {
  updateSize();
  const std::string bytes = renderer_.repaint();
  if (bytes.empty()) return;
  armBytes(setup_.outputFd, Renderer::restoreSequence(setup_.linuxConsole));
  send(bytes);
}

}  // namespace console
