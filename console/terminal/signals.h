#pragma once
// The process's signals. Handlers only record the signal and wake the
// device's wait through a pipe; the device acts on them. The exceptions are
// the faults of the program itself, whose handler restores the terminal
// (terminal_restore.h) and ends the process at once.

namespace console {

// Take over every signal whose default action ends the process (unless it
// is ignored): the ones sent from outside are recorded for the device to end
// the program with 128 + signal; the ones from a fault of the program
// (SIGSEGV, SIGILL, ...) restore and end it as their default action would,
// on a stack of their own. The stops (SIGTSTP, SIGTTIN, SIGTTOU), SIGCONT
// and SIGWINCH are recorded too.
// Restore at exit and on terminate.
void installSignals();
void uninstallSignals();
// Whether a signal arrived since the last call (and forget it).
bool takeSignal(int sig);
// A recorded signal that ends the program (and forget it); 0 if none.
int takeEndingSignal();
// A recorded stop (SIGTSTP, SIGTTIN, SIGTTOU), all of them forgotten; 0 if
// none.
int takeStopSignal();
// Stop the process as the stop signal's default action does, and return
// once it is continued; the stop and SIGCONT recorded meanwhile are
// forgotten.
void stopAsByDefault(int sig);
bool takeAnySignal();
void clearSignal(int sig);
// The read end of the wake-up pipe, for poll(2); -1 before installSignals.
int signalWakeFd();
void drainWakePipe();

}  // namespace console
