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

}  // namespace

int lockRange(int descriptor, off_t offset, off_t length, LockKind kind, Interrupted interrupted) {
  // A length of 0 would lock to the end of the file and beyond.
  if (length <= 0) return 0;
  const short type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
  // Held by another: what arrived before the wait is acted on first, since
  // it would not cut short a wait that begins after it.
  const int free = setLock(descriptor, F_OFD_SETLK, type, offset, length);
  if (free == 0 || free == ENOLCK || free == EOPNOTSUPP) return 0;
  if (free != EAGAIN && free != EACCES && free != EINTR) return free;
  if (interrupted != nullptr) interrupted();
  for (;;) {
    const int error = setLock(descriptor, F_OFD_SETLKW, type, offset, length);
    if (error == 0 || error == ENOLCK || error == EOPNOTSUPP) return 0;
    if (error != EINTR) return error;
    if (interrupted != nullptr) interrupted();
  }
}

void unlockRange(int descriptor, off_t offset, off_t length) {
  if (length > 0) setLock(descriptor, F_OFD_SETLK, F_UNLCK, offset, length);
}

}  // namespace files
