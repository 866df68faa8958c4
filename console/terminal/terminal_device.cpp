#include "console/terminal/terminal_device.h"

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

#include "console/program_exit.h"
#include "console/terminal/terminal_restore.h"

namespace console {

namespace {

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

// Every byte written, or false at the first write that fails (with SIGPIPE
// ignored, a pipe whose reader has gone is such a failure).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
    pollfd fds[2] = {{setup_.inputFd, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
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
  pollfd fds[2] = {{setup_.inputFd, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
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
    pollfd p{signalWakeFd(), POLLIN, 0};
    poll(&p, signalsInstalled_ ? 1 : 0, left);
  }
}

bool TerminalDevice::writeStandardOutput(std::string_view bytes) {
  if (standardOutputFailed_) return false;
  if (writeAll(setup_.standardOutputFd, bytes)) return true;
  standardOutputFailed_ = true;
  return false;
}

void TerminalDevice::writeStandardError(std::string_view bytes) { writeAll(setup_.standardErrorFd, bytes); }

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
  if (!signalsInstalled_ || !takeAnySignal()) return;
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
  clearSignal(SIGCONT);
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
