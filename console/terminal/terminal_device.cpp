#include "console/terminal/terminal_device.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/core/program_exit.h"
#include "console/terminal/deadline.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_restore.h"
#include "console/terminal/write_loop.h"

namespace console {

namespace {

bool terminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

// A standard stream that is closed gets /dev/null, so that no descriptor
// the device opens later is taken for it. Whether it was closed.
bool ensureOpen(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  const int opened = open("/dev/null", flags | O_CLOEXEC);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

// Whether two descriptors are the same terminal device.
bool sameTerminal(int a, int b) {
  struct stat first {}, second {};
  if (a < 0 || b < 0 || fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

void refuseTerminal(const char* term) {
  std::string message = "gravlin-editor: the terminal type \"";
  message += term == nullptr ? "" : term;
  message += "\" cannot address the cursor; the editor needs a terminal with cursor addressing and colours, "
             "at least 80 x 25\n";
  std::string_view bytes = message;
  writeBytes(STDERR_FILENO, bytes);
}

}  // namespace

// ===========================================================================
// TerminalDevice

std::unique_ptr<TerminalDevice> TerminalDevice::forProcess() {
  ensureOpen(STDIN_FILENO, O_RDONLY);
  const bool standardOutputClosed = ensureOpen(STDOUT_FILENO, O_WRONLY);
  ensureOpen(STDERR_FILENO, O_WRONLY);
  TerminalSetup setup;
  setup.inputFd = STDIN_FILENO;
  setup.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  setup.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  // Its /dev/null would take a report and lose it.
  setup.standardOutputFd = standardOutputClosed ? -1 : STDOUT_FILENO;
  const char* term = std::getenv("TERM");
  setup.capabilities = capabilitiesOf(term);
  setup.gnuScreen = isGnuScreen(term, std::getenv("STY"), std::getenv("TMUX"));
  const TerminalCapabilities& found = setup.capabilities;
  setup.glyphs = GlyphSet::forCharacterSet(localeCharacterSet(),
                                           {found.alternateCharacters, found.alternateOn, found.alternateOff});
  if (!setup.capabilities.cursorAddressing) {
    if (setup.inputIsTerminal) {
      refuseTerminal(term);
      return nullptr;
    }
    // Only the screen would go there: it stays in memory, and a report goes
    // to standard output as text.
    setup.outputIsConsole = false;
  } else if (setup.outputIsConsole) {
    setup.outputFd = STDOUT_FILENO;
  } else {
    setup.outputFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    setup.ownsOutputFd = setup.outputFd >= 0;
  }
  // The Linux console would print the questions; its cursor is given back
  // as its default anyway.
  const bool keyboardDrawnOn = setup.inputIsTerminal && sameTerminal(setup.inputFd, setup.outputFd);
  setup.askTerminal = keyboardDrawnOn && !setup.capabilities.linuxConsole;
  setup.keypadMode = keyboardDrawnOn;
  setup.handleSignals = true;
  return std::make_unique<TerminalDevice>(setup);
}

TerminalDevice::TerminalDevice(const TerminalSetup& setup)
    : setup_(setup),
      renderer_(Renderer::Options{setup.capabilities.linuxConsole, setup.capabilities.backgroundColourErase, setup.glyphs,
                                  !setup.capabilities.linuxConsole}) {
  if (setup_.handleSignals) {
    installSignals();
    signalsInstalled_ = true;
  }
  const int wakeFd = signalsInstalled_ ? signalWakeFd() : -1;
  if (setup_.inputIsTerminal) {
    input_ = decodedKeys(setup_.inputFd, wakeFd, setup_.glyphs.isUtf8() ? nullptr : &setup_.glyphs.typedCodes());
  } else {
    input_ = byteKeys(setup_.inputFd, wakeFd, [this] { handleSignals(); });
  }
  updateSize();
  input_->takeOver();
  if (setup_.outputFd < 0) return;
  // Asked once raw mode is on, so that the answers are not echoed; the
  // first frame does not wait for them.
  std::string start;
  if (setup_.askTerminal) start = setup_.gnuScreen ? TerminalQueries::SCREEN_QUESTIONS : TerminalQueries::QUESTIONS;
  TerminalChanges& changes = renderer_.changes();
  if (setup_.keypadMode) start += changes.keypadTransmit(setup_.capabilities.keypadOn, setup_.capabilities.keypadOff);
  if (setup_.glyphs.usesAlternateCharacters()) {
    start += changes.alternateCharacters(setup_.capabilities.alternateEnable, setup_.capabilities.alternateOff);
  }
  if (start.empty()) return;
  armRestore();
  send(start);
  if (setup_.askTerminal) queries_.asked(std::chrono::steady_clock::now());
}

TerminalDevice::~TerminalDevice() {
  if (!handedBack_) restoreTerminal();
  if (signalsInstalled_) uninstallSignals();
  if (setup_.ownsOutputFd && setup_.outputFd >= 0) close(setup_.outputFd);
}

void TerminalDevice::updateSize() {
  int rows = 0, columns = 0;
  if (terminalSize(setup_.outputFd, rows, columns)) {
    renderer_.setSize(rows, columns);
    if (rows < SCREEN_ROWS || columns < SCREEN_COLUMNS) {
      smallRows_ = rows;
      smallColumns_ = columns;
    }
  } else {
    renderer_.setSize(SCREEN_ROWS, SCREEN_COLUMNS);
  }
}

void TerminalDevice::tellTooSmall() {
  if (smallRows_ == 0) return;
  const std::string_view by = setup_.glyphs.isUtf8() ? " \xc3\x97 " : " x ";
  const std::string message = "gravlin-editor: the terminal was " + std::to_string(smallColumns_) + std::string(by) +
                              std::to_string(smallRows_) + "; the editor needs " + std::to_string(SCREEN_COLUMNS) +
                              std::string(by) + std::to_string(SCREEN_ROWS) + ", so part of its screen was not shown\n";
  smallRows_ = 0;
  // The signals are the shell's again: a terminal that has stopped reading
  // loses the line rather than keep the program from ending.
  std::string_view bytes = message;
  writeWithoutBlocking(setup_.standardErrorFd, bytes);
}

void TerminalDevice::send(std::string_view bytes) {
  if (bytes.empty() || setup_.outputFd < 0 || outputDead_) return;
  ++writes_;
  WriteEnd end = WriteEnd::GaveUp;
  if (endingSignal_ == 0) {
    // A terminal that has stopped reading (a stalled connection) must not
    // keep a signal that ends the program waiting.
    end = writeBytes(setup_.outputFd, bytes, WhenFull::WaitForRoom, signalsInstalled_ ? signalWakeFd() : -1,
                     [this] { return endOnSignal(); });
  }
  if (end == WriteEnd::GaveUp) end = writeWithoutBlocking(setup_.outputFd, bytes);
  if (end == WriteEnd::Failed) outputDead_ = true;  // hung up or closed: the model runs on, unseen
}

bool TerminalDevice::endOnSignal() {
  if (!signalsInstalled_ || endingSignal_ != 0) return endingSignal_ != 0;
  const int sig = takeEndingSignal();
  if (sig == 0) return false;
  endingSignal_ = sig;
  // Main catches this, hands the console back and returns the status; once
  // the hand-back has begun there is nothing left to unwind.
  if (!handedBack_) throw ProgramExit{128 + sig};
  return true;
}

void TerminalDevice::present(const Screen& screen) {
  if (handedBack_ || setup_.outputFd < 0 || outputDead_) return;
  const std::string bytes = renderer_.render(screen);
  if (bytes.empty()) return;
  armRestore();
  send(bytes);
}

void TerminalDevice::armRestore() {
  if (setup_.outputFd < 0) return;
  armBytes(setup_.outputFd, renderer_.changes().restore());
}

void TerminalDevice::takeReplies() {
  while (auto reply = input_->takeReply()) {
    const bool switchAlt = queries_.answer(*reply);
    TerminalChanges& changes = renderer_.changes();
    changes.setCursorStyleToRestore(queries_.cursorStyle());
    const bool colourKnown = changes.cursorColourCanBeRestored();
    if (!queries_.cursorColour().empty()) changes.setCursorColourReported(queries_.cursorColour());
    if (handedBack_) continue;
    std::string bytes(switchAlt ? changes.altSendsEscape() : std::string_view());
    // A prompt's cursor shown meanwhile on its reversed cell turns light
    // grey on its cell's own colours.
    if (!colourKnown && changes.cursorColourCanBeRestored()) bytes += renderer_.refresh();
    armRestore();
    send(bytes);
  }
}

void TerminalDevice::awaitAnswers() {
  using Clock = std::chrono::steady_clock;
  while (!outputDead_ && queries_.waiting(Clock::now())) {
    // A signal wakes the wait and would keep waking it until taken; one to
    // end on ends the wait too.
    if (signalsInstalled_ && takeAnySignal()) {
      drainWakePipe();
      if (endOnSignal()) return;
    }
    // Keys typed meanwhile go with the program.
    if (input_->read().state == InputState::HangUp) return;
    takeReplies();
    if (!queries_.waiting(Clock::now())) return;
    input_->waitForKey(queries_.deadline());
  }
}

void TerminalDevice::bell() { send("\a"); }

KeyRead TerminalDevice::readKey() {
  handleSignals();
  KeyRead read = input_->read();
  takeReplies();
  return read;
}

void TerminalDevice::waitForKey() {
  handleSignals();
  input_->waitForKey();
  handleSignals();
}

void TerminalDevice::discardTypeahead() { input_->discard(); }

void TerminalDevice::pause(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  for (;;) {
    handleSignals();
    const int left = millisecondsUntil(until);
    if (left == 0) return;
    pollfd p{signalWakeFd(), POLLIN, 0};
    poll(&p, signalsInstalled_ ? 1 : 0, left);
  }
}

bool TerminalDevice::writeStandardOutput(std::string_view bytes) {
  if (standardOutputFailed_ || setup_.standardOutputFd < 0) return false;
  // A signal to end on does not wait for a reader that has stopped reading.
  if (writeBytes(setup_.standardOutputFd, bytes, WhenFull::Stop, -1, [this] { return endOnSignal(); }) == WriteEnd::Done) {
    return true;
  }
  standardOutputFailed_ = true;
  return false;
}

void TerminalDevice::writeStandardError(std::string_view bytes) { writeBytes(setup_.standardErrorFd, bytes); }

void TerminalDevice::handBack(const Screen& screen) {
  if (handedBack_) return;
  // From here on nothing may end the program again: a signal only makes the
  // rest go without waiting.
  handedBack_ = true;
  awaitAnswers();
  if (endingSignal_ == 0) resetCursorColour();
  // Ending on a signal: the settings first, so the keyboard works again
  // whatever the output does, then the screen's bytes as far as they go
  // without waiting. Otherwise the output drains before the settings change.
  const bool onSignal = endingSignal_ != 0;
  if (onSignal) input_->giveBack(false);
  if (setup_.outputFd >= 0 && !outputDead_) send(renderer_.handBack(screen) + renderer_.changes().modesRestore());
  disarm(SCREEN);
  if (!onSignal) input_->giveBack(!outputDead_);
  restoreTerminal();
  if (signalsInstalled_) {
    uninstallSignals();
    signalsInstalled_ = false;
  }
  tellTooSmall();
}

void TerminalDevice::resetCursorColour() {
  TerminalChanges& changes = renderer_.changes();
  if (!changes.cursorColourIsChanged() || setup_.outputFd < 0 || outputDead_) return;
  // Only what goes at once: a terminal that has stopped reading keeps the
  // program waiting for neither the question nor its answer, and gets its
  // colour set again with the rest of the cursor.
  std::string_view questions = TerminalQueries::RESET_COLOUR_QUESTIONS;
  ++writes_;
  const WriteEnd end = writeWithoutBlocking(setup_.outputFd, questions);
  if (end == WriteEnd::Failed) outputDead_ = true;
  if (end != WriteEnd::Done) return;
  queries_.askedAfterReset(std::chrono::steady_clock::now());
  awaitAnswers();
  if (!queries_.resetGaveTheColourBack()) return;
  changes.cursorColourIsTheDefaultAgain();
  armRestore();
}

void TerminalDevice::handleSignals() {
  if (!signalsInstalled_ || !takeAnySignal()) return;
  drainWakePipe();
  // Main catches this, hands the console back and returns the status.
  if (const int sig = takeEndingSignal()) {
    endingSignal_ = sig;
    throw ProgramExit{128 + sig};
  }
  if (const int stop = takeStopSignal()) suspend(stop);
  if (takeSignal(SIGCONT)) resume();
  if (takeSignal(SIGWINCH)) resize();
}

void TerminalDevice::suspend(int stopSignal) {
  send(renderer_.suspend() + renderer_.changes().modesRestore());
  disarm(SCREEN);
  input_->giveBack(true);
  // Stop as the default action would, then carry on here when continued.
  stopAsByDefault(stopSignal);
  resume();
}

void TerminalDevice::resume() {
  input_->takeOver();
  const std::string again = renderer_.changes().modesAgain();
  if (!again.empty()) {
    armRestore();
    send(again);
  }
  resize();
}

void TerminalDevice::resize() {
  updateSize();
  const std::string bytes = renderer_.repaint();
  if (bytes.empty()) return;
  armRestore();
  send(bytes);
}

}  // namespace console
