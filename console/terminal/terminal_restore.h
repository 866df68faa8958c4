#pragma once
// The terminal's restore and the process's signals. Every change made to the
// terminal registers its undo here, as plain data, so that one idempotent
// restore can run it from anywhere: the normal hand-back, atexit,
// std::terminate and a fatal signal's handler (async-signal-safe calls
// only). Signal handlers only record the signal and wake the device's wait
// through a pipe; the device acts on them.
#include <string_view>

#include <termios.h>

namespace console {

// Restored in this order: the settings, then the screen.
enum UndoSlot { RAW_MODE = 0, SCREEN = 1, UNDO_SLOTS = 2 };

// The terminal settings to put back on fd.
void armSettings(int fd, const termios& settings);
// Bytes that give the screen back (attributes, cursor, modes) on fd; armed
// again whenever what is to be given back changes.
void armBytes(int fd, std::string_view bytes);
void disarm(UndoSlot slot);
// Runs every armed undo once; async-signal-safe.
void restoreTerminal();

// Take over every signal whose default action ends the process (unless it
// is ignored): the ones sent from outside are recorded for the device to end
// the program with 128 + signal; the ones from a fault of the program
// (SIGSEGV, SIGILL, ...) restore and end it as their default action would,
// on a stack of their own. SIGTSTP, SIGCONT and SIGWINCH are recorded too.
// Restore at exit and on terminate.
void installSignals();
void uninstallSignals();
// Whether a signal arrived since the last call (and forget it).
bool takeSignal(int sig);
// A recorded signal that ends the program (and forget it); 0 if none.
int takeEndingSignal();
bool takeAnySignal();
void clearSignal(int sig);
// The read end of the wake-up pipe, for poll(2); -1 before installSignals.
int signalWakeFd();
void drainWakePipe();

}  // namespace console
