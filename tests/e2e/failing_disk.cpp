// Preloaded into a program under test to make the disk misbehave as real
// ones do, where the test cannot make a real one:
//   GRAVLIN_FALLOCATE_ERROR=EOPNOTSUPP or EINVAL: posix_fallocate answers
//     that, as on a file system that cannot reserve room, and reserves none;
//   GRAVLIN_FALLOCATE_ERROR=ENOSPC: the disk is full: posix_fallocate of a
//     run that lies in the file goes through, one that reaches past its end
//     reserves the first half of the part there, the file growing over it,
//     and answers ENOSPC, as a file system that keeps what it reserved
//     before the room ran out;
//   GRAVLIN_FAIL_WRITE_AT=N with GRAVLIN_FAIL_WRITE=eio: the Nth pwrite fails
//     with EIO and writes nothing;
//   GRAVLIN_FAIL_WRITE_AT=N with GRAVLIN_FAIL_WRITE=short: the Nth pwrite
//     writes only the first half of its bytes and the pwrite that goes on
//     with the rest fails with ENOSPC, as when the disk fills up halfway (a
//     pwrite of one byte fails with ENOSPC at once).
// The writes of a change's journal are not counted, and go through. Every
// other call goes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "journal_write.h"

namespace {

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Fallocate = int (*)(int, off_t, off_t);

int writesSeen = 0;
bool failNext = false;

int number(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

bool named(const char* name, const char* wanted) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, wanted) == 0;
}

}  // namespace

extern "C" int posix_fallocate(int descriptor, off_t offset, off_t length) {
  static const auto real = reinterpret_cast<Fallocate>(::dlsym(RTLD_NEXT, "posix_fallocate"));
  if (named("GRAVLIN_FALLOCATE_ERROR", "EOPNOTSUPP")) return EOPNOTSUPP;
  if (named("GRAVLIN_FALLOCATE_ERROR", "EINVAL")) return EINVAL;
  struct stat file {};
  if (named("GRAVLIN_FALLOCATE_ERROR", "ENOSPC") && ::fstat(descriptor, &file) == 0 &&
      offset + length > file.st_size) {
    const off_t past = offset < file.st_size ? file.st_size : offset;
    if (const off_t half = (past - offset) + (offset + length - past) / 2; half > 0) real(descriptor, offset, half);
    return ENOSPC;
  }
  return real(descriptor, offset, length);
}

extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t offset) {
  static const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, "pwrite"));
  static const int failAt = number("GRAVLIN_FAIL_WRITE_AT");
  static const bool eio = named("GRAVLIN_FAIL_WRITE", "eio");
  static const bool cutShort = named("GRAVLIN_FAIL_WRITE", "short");
  if (writesJournal(descriptor)) return real(descriptor, bytes, length, offset);
  ++writesSeen;
  if (failNext) {
    failNext = false;
    errno = ENOSPC;
    return -1;
  }
  if (writesSeen == failAt && eio) {
    errno = EIO;
    return -1;
  }
  if (writesSeen == failAt && cutShort && length > 1) {
    const ssize_t written = real(descriptor, bytes, length / 2, offset);
    failNext = written > 0;
    return written;
  }
  if (writesSeen == failAt && cutShort) {
    errno = ENOSPC;  // a single byte cannot be cut short
    return -1;
  }
  return real(descriptor, bytes, length, offset);
}
