#include "emulated_terminal.h"

#include <cerrno>
#include <climits>
#include <cuchar>
#include <cwchar>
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
#include <vterm.h>

namespace emulator {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROWS = 25, COLUMNS = 80;

// The C library's conversion; the test's main sets a UTF-8 locale.
std::string utf8(std::uint32_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::c32rtomb(bytes, static_cast<char32_t>(c), &state);
  return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
}

int paletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a colour the program never sets
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

struct Callbacks {
  static int setTermProp(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE: self->cursor_.visible = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self->cursor_.blinking = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self->cursor_.shape = value->number; break;
      default: break;
    }
    return 1;
  }
};

void EmulatedTerminal::output(const char* bytes, std::size_t length, void* self) {
  static_cast<EmulatedTerminal*>(self)->pendingAnswers_.append(bytes, length);
}

EmulatedTerminal::EmulatedTerminal(const std::string& program, const Options& options) {
  vterm_ = vterm_new(ROWS, COLUMNS);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &EmulatedTerminal::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &Callbacks::setTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  vterm_input_write(vterm_, options.before.data(), options.before.size());
  pendingAnswers_.clear();

  winsize size{};
  size.ws_row = ROWS;
  size.ws_col = COLUMNS;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    ::close(master_);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) ::close(slave_);
    if (!options.inputFile.empty()) {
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
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

EmulatedTerminal::~EmulatedTerminal() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  vterm_free(vterm_);
}

void EmulatedTerminal::answer() {
  if (pendingAnswers_.empty()) return;
  std::string answers = std::move(pendingAnswers_);
  pendingAnswers_.clear();
  for (const auto& [from, to] : replacements_) {
    for (std::size_t at = answers.find(from); at != std::string::npos; at = answers.find(from, at + to.size())) {
      answers.replace(at, from.size(), to);
    }
  }
  answered_ += answers;
  if (!status_) writeAll(master_, answers);
}

void EmulatedTerminal::pump(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) > 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
    }
    answer();
  }
  if (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
}

void EmulatedTerminal::type(std::string_view bytes) {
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
    pump(std::min(left, std::chrono::milliseconds(20)));
  }
}

bool EmulatedTerminal::waitForText(int row, int column, std::string_view text, std::chrono::milliseconds limit) {
  return waitFor([&] { return this->text(row, column, static_cast<int>(text.size())).find(text) == 0; }, limit);
}

std::optional<int> EmulatedTerminal::waitExit(std::chrono::milliseconds limit) {
  // After the end, whatever is still in the pseudo-terminal is read too.
  if (!waitFor([this] { return status_.has_value(); }, limit)) return std::nullopt;
  pump(20ms);
  return status_;
}

Cell EmulatedTerminal::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  cell.glyph = raw.chars[0] == 0 ? std::string(" ") : utf8(raw.chars[0]);
  cell.foreground = paletteIndex(raw.fg, true);
  cell.background = paletteIndex(raw.bg, false);
  return cell;
}

std::string EmulatedTerminal::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= COLUMNS; ++c) out += cell(row, c).glyph;
  return out;
}

Cursor EmulatedTerminal::cursor() const {
  Cursor cursor = cursor_;
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  cursor.row = position.row + 1;
  cursor.column = position.col + 1;
  return cursor;
}

termios EmulatedTerminal::settingsNow() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace emulator
