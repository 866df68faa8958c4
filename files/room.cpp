#include "files/room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/positioned_io.h"

namespace files {

int reserveRoom(int descriptor, off_t offset, off_t length) {
  if (length <= 0) return 0;
  struct stat before {};
  const bool measured = ::fstat(descriptor, &before) == 0;
  for (;;) {
    const int error = ::posix_fallocate(descriptor, offset, length);
    if (error == EINTR) continue;
    // Some file systems keep the part they reserved before the room ran
    // out, and the file is longer by it: it ends where it ended.
    if (error != 0 && measured) shrinkIfGrownOnlyWithin(descriptor, before.st_size, offset + length);
    return error;
  }
}

int setFileLength(int descriptor, off_t length) {
  while (::ftruncate(descriptor, length) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int shrinkIfGrownOnlyWithin(int descriptor, off_t oldEnd, off_t reach) {
  struct stat now {};
  if (::fstat(descriptor, &now) != 0) return errno;
  return now.st_size > oldEnd && now.st_size <= reach ? setFileLength(descriptor, oldEnd) : 0;
}

bool cannotReserve(int error) { return error == EOPNOTSUPP || error == EINVAL; }

int keepOldBytes(int descriptor, off_t offset, std::size_t length, OldBytes& old) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return errno;
  old.offset = offset;
  old.size = info.st_size;
  const off_t before = std::clamp<off_t>(info.st_size - offset, 0, static_cast<off_t>(length));
  old.bytes.assign(static_cast<std::size_t>(before), 0);
  const Transfer read = readAt(descriptor, old.bytes.data(), old.bytes.size(), offset);
  old.bytes.resize(read.done);
  return read.error;
}

int putBackOldBytes(int descriptor, const OldBytes& old, std::size_t length) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return errno;
  const off_t end = old.offset + static_cast<off_t>(length);
  if (info.st_size > old.size && info.st_size <= end) {
    // Grown by this write alone: back to the old end.
    if (const int error = setFileLength(descriptor, old.size); error != 0) return error;
  } else if (info.st_size > old.size && end > old.size) {
    // Another writer has written beyond: the run's part past the old end
    // reads as zeros again, as it did before.
    const off_t from = std::max(old.offset, old.size);
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(end - from), 0);
    if (const Transfer cleared = writeAt(descriptor, zeros.data(), zeros.size(), from); cleared.error != 0) {
      return cleared.error;
    }
  }
  return writeAt(descriptor, old.bytes.data(), old.bytes.size(), old.offset).error;
}

std::size_t putBackShortWrite(int descriptor, const OldBytes& old, bool oldKept, std::size_t length,
                              std::size_t done) {
  const bool restore = oldKept ? done > 0 : old.size >= 0;
  if (!restore || putBackOldBytes(descriptor, old, length) != 0) return done;
  if (oldKept) return 0;
  return static_cast<std::size_t>(std::clamp<off_t>(old.size - old.offset, 0, static_cast<off_t>(done)));
}

}  // namespace files
