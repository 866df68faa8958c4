#include "files/range_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace files {

namespace {

int setLock(int descriptor, int command, short type, off_t offset, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  lock.l_pid = 0;  // required for locks of an open file
  return ::fcntl(descriptor, command, &lock) == 0 ? 0 : errno;
}

short lockType(LockKind kind) { return kind == LockKind::Write ? F_WRLCK : F_RDLCK; }

}  // namespace

int lockRangeKept(int descriptor, off_t offset, off_t length, LockKind kind, bool wait) {
  // A length of 0 would lock to the end of the file and beyond.
  if (length <= 0) return 0;
  for (;;) {
    const int error = setLock(descriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, lockType(kind), offset, length);
    if (error == EOPNOTSUPP) return ENOLCK;
    if (error == EACCES) return EAGAIN;
    if (error != EINTR) return error;
  }
}

int lockRangeIfFree(int descriptor, off_t offset, off_t length, LockKind kind) {
  const int error = lockRangeKept(descriptor, offset, length, kind, false);
  return error == ENOLCK ? 0 : error;
}

int lockRange(int descriptor, off_t offset, off_t length, LockKind kind, Interrupted interrupted) {
  if (const int free = lockRangeIfFree(descriptor, offset, length, kind); free != EAGAIN) return free;
  // Held by another: what arrived before the wait is acted on first, since
  // it would not cut short a wait that begins after it.
  if (interrupted != nullptr) interrupted();
  for (;;) {
    const int error = setLock(descriptor, F_OFD_SETLKW, lockType(kind), offset, length);
    if (error == 0 || error == ENOLCK || error == EOPNOTSUPP) return 0;
    if (error != EINTR) return error;
    if (interrupted != nullptr) interrupted();
  }
}

void unlockRange(int descriptor, off_t offset, off_t length) {
  if (length > 0) setLock(descriptor, F_OFD_SETLK, F_UNLCK, offset, length);
}

}  // namespace files
