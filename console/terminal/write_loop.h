#pragma once
// The one way bytes go out to the terminal: by the rules of every write
// loop, and waiting for room or not where the descriptor is full.
// Async-signal-safe as long as `giveUp` is, so the emergency restore uses it
// too.
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "files/write_all.h"

namespace console {

enum class WriteEnd {
  Done,    // every byte went
  Full,    // a non-blocking descriptor had no room: the rest is left out
  Failed,  // gone, closed, or a pipe without reader (SIGPIPE ignored)
  GaveUp,  // `giveUp` said so between two writes
};

// Where a descriptor that is full makes the loop wait for room, the wait
// also ends when `wakeFd` (a signal's wake-up pipe, -1: none) has input, so
// that `giveUp` can look at the signal.
enum class WhenFull { Stop, WaitForRoom };

// Writes `bytes` to `fd`, taking off the front what went.
template <typename GiveUp>
WriteEnd writeBytes(int fd, std::string_view& bytes, WhenFull whenFull, int wakeFd, GiveUp giveUp) {
  while (!bytes.empty()) {
    const files::Transfer sent = files::writeEvery(
        bytes.size(), [&](std::size_t done) { return ::write(fd, bytes.data() + done, bytes.size() - done); },
        [&] { return !giveUp(); });
    bytes.remove_prefix(sent.done);
    if (sent.error == 0 && !bytes.empty()) return WriteEnd::GaveUp;
    if (sent.error == EAGAIN && whenFull == WhenFull::WaitForRoom) {
      pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      (void)poll(fds, wakeFd >= 0 ? 2 : 1, -1);
      if (giveUp()) return WriteEnd::GaveUp;
    } else if (sent.error == EAGAIN) {
      return WriteEnd::Full;
    } else if (sent.error != 0) {
      return WriteEnd::Failed;
    }
  }
  return WriteEnd::Done;
}

inline WriteEnd writeBytes(int fd, std::string_view& bytes) {
  return writeBytes(fd, bytes, WhenFull::Stop, -1, [] { return false; });
}

// What fits now, never waiting for a terminal that has stopped reading. The
// descriptor's mode is shared with the shell: it is given back as it was.
inline WriteEnd writeWithoutBlocking(int fd, std::string_view& bytes) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return WriteEnd::Failed;
  if (!(flags & O_NONBLOCK)) (void)fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const WriteEnd end = writeBytes(fd, bytes);
  if (!(flags & O_NONBLOCK)) (void)fcntl(fd, F_SETFL, flags);
  return end;
}

}  // namespace console
