#include "tools/levels/store/ending_signals.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace levels_tool {

void endBySignal(int sig) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  ::raise(sig);
  // Held (in a handler, or by a hold still in place): delivered once let go.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Not reached for these signals, whose default action ends the program.
  ::_exit(128 + sig);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigemptyset(&held_);
  for (const int sig : ENDING_SIGNALS) {
    // One the program ignores (under nohup, say) stays ignored: held, it
    // would be kept for release() instead of being dropped.
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    sigaddset(&held_, sig);
  }
  holding_ = sigprocmask(SIG_BLOCK, &held_, &previous_) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld() { release(); }

int EndingSignalsHeld::release() {
  if (!holding_) return 0;
  holding_ = false;
  // Taken while still held: once let go, a pending one would end the
  // program at once by its default action.
  int first = 0;
  const timespec now{0, 0};
  for (;;) {
    const int sig = sigtimedwait(&held_, nullptr, &now);
    if (sig > 0) {
      if (first == 0) first = sig;
    } else if (errno != EINTR) {
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
  return first;
}

int EndingSignalsHeld::pending() const {
  sigset_t waiting;
  if (!holding_ || sigpending(&waiting) != 0) return 0;
  for (const int sig : ENDING_SIGNALS) {
    if (sigismember(&held_, sig) == 1 && sigismember(&waiting, sig) == 1) return sig;
  }
  return 0;
}

}  // namespace levels_tool
