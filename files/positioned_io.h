#pragma once
// Reading and writing a run of bytes at an offset, unbuffered, whatever
// size the system moves them in and however often a signal interrupts.
#include <sys/types.h>

#include <cstddef>

namespace files {

// How far a transfer got: `done` bytes, and the error number that stopped
// it (0 when it went through, or, for a read, when the file ended first).
struct Transfer {
  std::size_t done = 0;
  int error = 0;
};

Transfer readAt(int descriptor, void* bytes, std::size_t length, off_t offset);
// A write that takes nothing without an error has found no room: ENOSPC.
Transfer writeAt(int descriptor, const void* bytes, std::size_t length, off_t offset);

}  // namespace files
