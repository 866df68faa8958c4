#include "console/terminal/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "console/terminal/terminal_restore.h"

namespace console {

namespace {

// Those whose default action ends the process either end it through
// the device's loop (recorded, exit 128 + signal) or, when they come from a
// fault in the program itself, restore here and end it as their default
// action would (with a core where that is the default).
constexpr int RECORDED_ENDINGS[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                                    SIGPROF, SIGVTALRM, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT};
// A stop from outside hands the terminal back first: SIGTSTP, and SIGTTIN and
// SIGTTOU, which stop a job as SIGTSTP does.
constexpr int STOPS[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int RECORDED_CONTROLS[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};
constexpr int FATAL[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

std::atomic<bool> pendingSignal[NSIG] = {};
std::atomic<bool> anySignal{false};
int wakeRead = -1;
int wakeWrite = -1;

enum class Role : unsigned char { None, Ending, Control, Fatal };
Role roles[NSIG] = {};
bool installed[NSIG] = {};
struct sigaction previous[NSIG];

std::unique_ptr<char[]> alternateStack;
stack_t previousStack{};
bool haveAlternateStack = false;

std::terminate_handler previousTerminate = nullptr;
bool processHooksInstalled = false;

void assignRoles() {
  for (int sig : RECORDED_ENDINGS) roles[sig] = Role::Ending;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) roles[sig] = Role::Ending;
  for (int sig : RECORDED_CONTROLS) roles[sig] = Role::Control;
  for (int sig : FATAL) roles[sig] = Role::Fatal;
}

extern "C" void recordSignal(int sig) {
  const int savedErrno = errno;
  if (sig > 0 && sig < NSIG) pendingSignal[sig].store(true, std::memory_order_relaxed);
  anySignal.store(true, std::memory_order_release);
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

// A handler of its own stack, so that a stack overflow can still restore.
void installAlternateStack() {
  if (haveAlternateStack) return;
  const long minimum = sysconf(_SC_SIGSTKSZ);
  const std::size_t size = std::max<std::size_t>(minimum > 0 ? static_cast<std::size_t>(minimum) : 0, 64 * 1024);
  // Left uninitialised: its pages take memory only once a handler runs on it.
  if (!alternateStack) alternateStack.reset(new char[size]);
  stack_t stack{};
  stack.ss_sp = alternateStack.get();
  stack.ss_size = size;
  haveAlternateStack = sigaltstack(&stack, &previousStack) == 0;
}

void install(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) != 0) return;
  // A signal the caller chose to ignore (nohup, a background job) stays
  // ignored: it does not end the process, so there is nothing to restore.
  // So do SIGTTIN and SIGTTOU: ignored, the terminal is the job's to use
  // from the background too.
  const bool keptIgnored = roles[sig] != Role::Control || sig == SIGTTIN || sig == SIGTTOU;
  if (keptIgnored && current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO)) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (roles[sig] == Role::Fatal) {
    action.sa_handler = fatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  } else {
    action.sa_handler = recordSignal;
    action.sa_flags = SA_ONSTACK;  // no SA_RESTART: a blocking call returns and the loop acts
  }
  if (sigaction(sig, &action, &previous[sig]) == 0) installed[sig] = true;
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
  assignRoles();
  installAlternateStack();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (roles[sig] != Role::None && !installed[sig]) install(sig);
  }
  if (!processHooksInstalled) {
    std::atexit(restoreAtExit);
    previousTerminate = std::set_terminate(restoreAndTerminate);
    processHooksInstalled = true;
  }
}

void uninstallSignals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!installed[sig]) continue;
    sigaction(sig, &previous[sig], nullptr);
    installed[sig] = false;
  }
  if (haveAlternateStack) {
    sigaltstack(&previousStack, nullptr);
    haveAlternateStack = false;
  }
}

bool takeSignal(int sig) {
  if (sig <= 0 || sig >= NSIG) return false;
  return pendingSignal[sig].exchange(false, std::memory_order_acquire);
}

int takeEndingSignal() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (roles[sig] == Role::Ending && takeSignal(sig)) return sig;
  }
  return 0;
}

void drainWakePipe() {
  if (wakeRead < 0) return;
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

int takeStopSignal() {
  int first = 0;
  for (int sig : STOPS) {
    if (takeSignal(sig) && first == 0) first = sig;
  }
  return first;
}

void stopAsByDefault(int sig) {
  struct sigaction byDefault {}, ours {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, &ours);
  raise(sig);
  sigaction(sig, &ours, nullptr);
  // Recorded while it stopped: neither is a reason to stop again.
  clearSignal(sig);
  clearSignal(SIGCONT);
}

bool takeAnySignal() { return anySignal.exchange(false, std::memory_order_acquire); }

void clearSignal(int sig) {
  if (sig > 0 && sig < NSIG) pendingSignal[sig].store(false, std::memory_order_relaxed);
}

int signalWakeFd() { return wakeRead; }

}  // namespace console
