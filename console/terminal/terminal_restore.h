#pragma once
// The terminal's restore. Every change made to the terminal registers its
// undo here, as plain data, so that one idempotent restore can run it from
// anywhere: the normal hand-back, atexit, std::terminate and a fatal
// signal's handler (async-signal-safe calls only).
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

}  // namespace console
