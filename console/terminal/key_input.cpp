#include "console/terminal/key_input.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "console/keyboard/key_decoder.h"
#include "console/terminal/deadline.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_restore.h"

namespace console {

namespace {

KeyDecoder::Time now() { return KeyDecoder::Clock::now(); }

// A keyboard terminal: raw mode while the program runs, every byte that has
// arrived read at once into the decoder, keys out of it without waiting.
class DecodedKeys : public KeyInput {
 public:
  // A lone Escape waits as long as ESCDELAY says, as in ncurses programs.
  DecodedKeys(int fd, int wakeFd, const KeyDecoder::EightBitCodes* eightBit)
      : fd_(fd), wakeFd_(wakeFd), decoder_(KeyDecoder::escapeTimeoutFrom(std::getenv("ESCDELAY"))) {
    if (eightBit != nullptr) decoder_.readEightBit(*eightBit);
  }

  void takeOver() override {
    termios current{};
    if (tcgetattr(fd_, &current) != 0) return;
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
    armSettings(fd_, saved_);
    while (tcsetattr(fd_, TCSANOW, &raw) != 0 && errno == EINTR) {
      // A job in the background may not change its terminal: the kernel
      // asks it to stop (SIGTTOU), and it does, until it is continued in
      // the foreground.
      if (inBackground()) stopAsByDefault(SIGTTOU);
    }
    rawMode_ = true;
  }

  void giveBack(bool drain) override {
    disarm(RAW_MODE);
    if (!rawMode_) return;
    rawMode_ = false;
    // A terminal that has gone takes nothing more: no waiting for output.
    // A signal that interrupts the wait for the output is one to end on: the
    // settings go back at once.
    drain = drain && !hungUp_;
    // Given back also from the background, where the kernel would stop the
    // job instead: the settings are the shell's again either way.
    sigset_t stops, previous;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTTOU);
    sigprocmask(SIG_BLOCK, &stops, &previous);
    while (tcsetattr(fd_, drain ? TCSADRAIN : TCSANOW, &saved_) != 0 && errno == EINTR) drain = false;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }

  KeyRead read() override {
    if (hungUp_) return KeyRead{InputState::HangUp, {}};
    readAvailable();
    if (hungUp_) return KeyRead{InputState::HangUp, {}};
    if (auto key = decoder_.next(now())) return KeyRead{InputState::Key, std::move(*key)};
    return KeyRead{InputState::None, {}};
  }

  void waitForKey(std::optional<KeyDecoder::Time> until) override {
    if (hungUp_) return;  // nothing to wait for
    std::optional<KeyDecoder::Time> deadline = decoder_.deadline();
    if (until && (!deadline || *until < *deadline)) deadline = until;
    int timeout = -1;
    if (deadline) {
      timeout = millisecondsUntil(*deadline);
      if (timeout == 0) return;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(fds, 2, timeout);
  }

  void discard() override {
    tcflush(fd_, TCIFLUSH);
    decoder_.clear();
  }

  std::optional<TerminalReply> takeReply() override { return decoder_.takeReply(); }

 private:
  void readAvailable() {
    char buffer[1024];
    while (decoder_.space() > 0) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      if (p.revents & POLLNVAL) {
        hungUp_ = true;
        return;
      }
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, decoder_.space()));
      if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now());
        continue;
      }
      // A signal goes first: the loop acts on it. A read in the background
      // is one, the kernel's SIGTTIN, and reading again would only repeat it.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      hungUp_ = true;  // end of file or EIO: the terminal has gone
      return;
    }
  }

  bool inBackground() const {
    const pid_t foreground = tcgetpgrp(fd_);
    return foreground > 0 && foreground != getpgrp();
  }

  int fd_;
  int wakeFd_;
  KeyDecoder decoder_;
  termios saved_{};
  bool haveSaved_ = false;
  bool rawMode_ = false;
  bool hungUp_ = false;
};

// Redirected standard input: each byte is a key, waited for.
class ByteKeys : public KeyInput {
 public:
  ByteKeys(int fd, int wakeFd, std::function<void()> onWake) : fd_(fd), wakeFd_(wakeFd), onWake_(std::move(onWake)) {}

  KeyRead read() override {
    while (!ended_) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int ready = poll(fds, 2, -1);
      if (ready < 0 && errno != EINTR) {
        ended_ = true;
        break;
      }
      onWake_();
      if (ready <= 0 || fds[0].revents == 0) continue;
      char byte = 0;
      const ssize_t n = ::read(fd_, &byte, 1);
      if (n == 1) return KeyRead{InputState::Key, std::string(1, byte)};
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      ended_ = true;
    }
    return KeyRead{InputState::End, {}};
  }

  void waitForKey(std::optional<KeyDecoder::Time>) override {}  // read() waits for its byte
  void discard() override {}                              // typed-ahead keys are the script itself

 private:
  int fd_;
  int wakeFd_;
  std::function<void()> onWake_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<KeyInput> decodedKeys(int fd, int wakeFd, const std::array<std::uint8_t, 128>* eightBit) {
  return std::make_unique<DecodedKeys>(fd, wakeFd, eightBit);
}
std::unique_ptr<KeyInput> byteKeys(int fd, int wakeFd, std::function<void()> onWake) {
  return std::make_unique<ByteKeys>(fd, wakeFd, std::move(onWake));
}

}  // namespace console
