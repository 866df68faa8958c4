#pragma once
// What another program that locks would meet: whether a fresh open of the
// file would be refused a lock over [offset, offset + length).
#include <fcntl.h>
#include <unistd.h>

inline bool heldAgainstOthers(const char* name, off_t offset, off_t length, short type = F_WRLCK) {
  const int other = ::open(name, O_RDWR | O_CLOEXEC);
  if (other < 0) return false;
  struct flock probe {};
  probe.l_type = type;
  probe.l_whence = SEEK_SET;
  probe.l_start = offset;
  probe.l_len = length;
  const bool held = ::fcntl(other, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(other);
  return held;
}
