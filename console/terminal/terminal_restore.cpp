#include "console/terminal/terminal_restore.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace console {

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

Undo undos[UNDO_SLOTS];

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

}  // namespace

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
  const std::size_t length = std::min(bytes.size(), sizeof u.bytes);
  if (u.armed && u.fd == fd && u.length == length && std::memcmp(u.bytes, bytes.data(), length) == 0) return;
  u.armed = 0;
  u.fd = fd;
  u.isSettings = false;
  u.length = length;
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

namespace {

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

}  // namespace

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

bool takeAnySignal() {
  if (!anySignal) return false;
  anySignal = 0;
  return true;
}

void clearSignal(int sig) { pendingSignal[sig] = 0; }

int signalWakeFd() { return wakeRead; }

}  // namespace console
