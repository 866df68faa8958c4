/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * The program's output goes into received_ and the screen model; the answers this calls forth
 * gather in pendingAnswers_, are rewritten by the test's replacements, wait in delayed_ until due
 * and are then written back. No thread does this: pump() makes each step, and the typing and
 * waiting methods call it. The screen, the bytes and the exit status are therefore as fresh as the
 * last pump.
 */
#include "emulated_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace emulator {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROWS = 25, COLUMNS = 80;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(const std::string& program, const Options& options)
    : model_(ROWS, COLUMNS, !options.eightBit),
      answerDelay_(options.answerDelay),
      defaultColour_(options.cursorColourDefault),
      cursorColour_(options.cursorColourSet) {
  // Fed before the callback is set and never added to received_, so the shell's earlier bytes
  // neither queue answers nor count as the program's output.
  model_.feed(options.before);
  model_.onAnswer([this](std::string_view bytes) { pendingAnswers_.append(bytes); });

  winsize size{};
  size.ws_row = ROWS;
  size.ws_col = COLUMNS;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // Read before the fork, while the program cannot have changed them yet.
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    ::close(master_);
    // Only a session leader can take the slave as its controlling terminal, which the next call
    // does.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) ::close(slave_);
    if (!options.inputFile.empty()) {
      // Opened before chdir, so a relative path counts from the test's own folder. Only descriptor
      // 0 changes: output still goes to the terminal.
      const int input = ::open(options.inputFile.c_str(), O_RDONLY);
      if (input < 0) _exit(126);
      dup2(input, 0);
      ::close(input);
    }
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    if (options.term.empty()) {
      unsetenv("TERM");
    } else {
      setenv("TERM", options.term.c_str(), 1);
    }
    // LC_ALL and LC_CTYPE would override LANG; STY and TMUX would leak in from a screen or tmux
    // session around the tests.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("STY");
    unsetenv("TMUX");
    setenv("LANG", options.locale.c_str(), 1);
    if (!options.localePath.empty()) setenv("LOCPATH", options.localePath.c_str(), 1);
    // Applied last, so a test can put back what was just unset, such as STY.
    for (const auto& [name, value] : options.environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Lets the read loop in pump() stop once the output is drained instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

EmulatedTerminal::~EmulatedTerminal() {
  // Without a status the child is not reaped yet, so pid_ still belongs to it; afterwards the
  // number could be another process's.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void EmulatedTerminal::answer() {
  if (pendingAnswers_.empty()) return;
  std::string answers = std::move(pendingAnswers_);
  pendingAnswers_.clear();
  for (const auto& [from, to] : replacements_) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = answers.find(from); at != std::string::npos; at = answers.find(from, at + to.size())) {
      answers.replace(at, from.size(), to);
    }
  }
  answered_ += answers;
  // The delay is the same for every batch, so delayed_ stays sorted by due time and looking at its
  // front is enough.
  delayed_.emplace_back(Clock::now() + answerDelay_, std::move(answers));
  sendDueAnswers();
}

void EmulatedTerminal::sendDueAnswers() {
  while (!delayed_.empty() && delayed_.front().first <= Clock::now()) {
    // Also after the end: what the shell would then get is what the test
    // looks for.
    writeAll(master_, delayed_.front().second);
    // Counts batches: answers collected in one pump count once.
    ++delivered_;
    delayed_.erase(delayed_.begin());
  }
}

void EmulatedTerminal::pump(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) > 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
      model_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    pendingAnswers_.insert(0, followCursorColour());
    answer();
  }
  // Also without new output, since a delayed answer may have come due.
  sendDueAnswers();
  if (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
}

std::string EmulatedTerminal::followCursorColour() {
  std::string answers;
  if (!defaultColour_) return answers;
  for (;;) {
    const std::size_t start = received_.find("\x1b]", colourScanned_);
    if (start == std::string::npos) {
      // An ESC at the very end may begin the next string.
      colourScanned_ = received_.empty() ? 0 : received_.size() - 1;
      return answers;
    }
    // The string ends at BEL or at the ESC of ESC \. An ESC that is the last byte so far is left
    // for the next call.
    const std::size_t end = received_.find_first_of("\a\x1b", start + 2);
    if (end == std::string::npos || (received_[end] == '\x1b' && end + 1 >= received_.size())) {
      colourScanned_ = start;  // the rest still to come
      return answers;
    }
    // For ESC ] 12;? BEL at offset 0, end is 6 and the text is the 4 bytes from offset 2: "12;?".
    const std::string text = received_.substr(start + 2, end - start - 2);
    colourScanned_ = end + 1;
    // Tested before the "12;" prefix, which would otherwise store "?" as a colour.
    if (text == "12;?") {
      answers += "\x1b]12;" + cursorColour_.value_or(*defaultColour_) + "\a";
    } else if (text.rfind("12;", 0) == 0) {
      cursorColour_ = text.substr(3);
    } else if (text == "112") {
      cursorColour_.reset();
    }
  }
}

void EmulatedTerminal::type(std::string_view bytes) {
  // Takes in earlier output and sends due answers first, so they go ahead of the keys.
  pump(0ms);
  writeAll(master_, bytes);
}

bool EmulatedTerminal::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    pump(0ms);
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    // Slices of at most 20 ms, so an exit, a due answer or a condition without output is noticed
    // soon.
    pump(std::min(left, std::chrono::milliseconds(20)));
  }
}

bool EmulatedTerminal::waitForText(int row, int column, std::string_view text, std::chrono::milliseconds limit) {
  // The size is in bytes but asks for cells: a 3-byte glyph reads 3 cells, and the prefix test
  // ignores the surplus.
  return waitFor([&] { return this->text(row, column, static_cast<int>(text.size())).find(text) == 0; }, limit);
}

std::optional<int> EmulatedTerminal::waitExit(std::chrono::milliseconds limit) {
  // After the end, whatever is still in the pseudo-terminal is read too.
  if (!waitFor([this] { return status_.has_value(); }, limit)) return std::nullopt;
  pump(20ms);
  return status_;
}

Cell EmulatedTerminal::cell(int row, int column) const { return model_.cell(row, column); }

std::string EmulatedTerminal::text(int row, int column, int length) const { return model_.text(row, column, length); }

Cursor EmulatedTerminal::cursor() const { return model_.cursor(); }

termios EmulatedTerminal::settingsNow() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace emulator
