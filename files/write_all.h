#pragma once
// The rules of every loop that writes a run of bytes, to a file, a pipe or a
// terminal: a call that a signal interrupts is made again, one that takes
// part of the bytes goes on with the rest, and one that takes nothing
// without an error has found no room: ENOSPC. Async-signal-safe as long as
// the calls given are.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace files {

// How far a transfer got: `done` bytes, and the error number that stopped
// it (0 when it went through, or, for a read, when the file ended first, or,
// for writeEvery, when `goOn` stopped it).
struct Transfer {
  std::size_t done = 0;
  int error = 0;
};

// Writes `length` bytes by calls of `put(done)`, which writes what is left
// from the run's byte `done` on and gives what write(2) would: the bytes
// taken, or -1 with errno. `goOn()` is asked after every call that leaves
// bytes to write; false ends the loop there.
template <typename Put, typename GoOn>
Transfer writeEvery(std::size_t length, Put put, GoOn goOn) {
  Transfer transfer;
  while (transfer.done < length) {
    const ssize_t n = put(transfer.done);
    if (n > 0) {
      transfer.done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      transfer.error = ENOSPC;
      break;
    } else if (errno != EINTR) {
      transfer.error = errno;
      break;
    }
    if (transfer.done < length && !goOn()) break;
  }
  return transfer;
}

template <typename Put>
Transfer writeEvery(std::size_t length, Put put) {
  return writeEvery(length, put, [] { return true; });
}

// Every byte to the descriptor's present position.
Transfer writeAll(int descriptor, const void* bytes, std::size_t length);

}  // namespace files
