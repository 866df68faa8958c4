#include "console/terminal/terminal_restore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/terminal/write_loop.h"


namespace console {

namespace {

// Every field is written while `armed` is false and published by the store
// that sets it, so a handler that finds an undo armed reads whole values.
struct Undo {
  std::atomic<bool> armed{false};
  int fd = -1;
  // Terminal settings to put back, or bytes to write.
  bool isSettings = false;
  termios settings{};
  char bytes[128] = {};
  std::size_t length = 0;
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers need lock-free flags");

Undo undos[UNDO_SLOTS];

void beginUpdate(Undo& u) {
  u.armed.store(false, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void publish(Undo& u) { u.armed.store(true, std::memory_order_release); }

}  // namespace

void armSettings(int fd, const termios& settings) {
  Undo& u = undos[RAW_MODE];
  beginUpdate(u);
  u.fd = fd;
  u.isSettings = true;
  u.settings = settings;
  publish(u);
}

void armBytes(int fd, std::string_view bytes) {
  Undo& u = undos[SCREEN];
  const std::size_t length = std::min(bytes.size(), sizeof u.bytes);
  if (u.armed.load(std::memory_order_relaxed) && u.fd == fd && u.length == length &&
      std::memcmp(u.bytes, bytes.data(), length) == 0) {
    return;
  }
  beginUpdate(u);
  u.fd = fd;
  u.isSettings = false;
  u.length = length;
  std::memcpy(u.bytes, bytes.data(), u.length);
  publish(u);
}

void disarm(UndoSlot slot) { undos[slot].armed.store(false, std::memory_order_release); }

// Async-signal-safe: lock-free atomics, fcntl(2), write(2) and tcsetattr(3)
// only. The settings come first, so a keyboard stuck behind a stalled output
// is usable again whatever happens to the bytes.
void restoreTerminal() {
  const int savedErrno = errno;
  for (Undo& u : undos) {
    if (!u.armed.exchange(false, std::memory_order_acquire)) continue;
    if (u.isSettings) {
      (void)tcsetattr(u.fd, TCSANOW, &u.settings);
      continue;
    }
    std::string_view bytes(u.bytes, u.length);
    (void)writeWithoutBlocking(u.fd, bytes);
  }
  errno = savedErrno;
}

}  // namespace console
