/*
 * Opens, creates and closes files by descriptor, absorbing interruptions by signals. The two open
 * functions report through errno, while settleOpenedFile and closeFile return the error number
 * itself.
 */
#include "files/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

int openRetrying(const char* path, int flags, mode_t mode) {
  for (;;) {
    const int descriptor = ::open(path, flags, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

int createFile(const char* path, int flags, mode_t mode) {
  const int descriptor = openRetrying(path, flags | O_CREAT | O_EXCL, mode);
  if (descriptor >= 0 || errno != EEXIST) return descriptor;
  // O_EXCL refuses any symbolic link; one that leads nowhere yet is followed.
  struct stat link {}, target {};
  // lstat sees the link itself and stat its target, so a link whose stat gives ENOENT leads
  // nowhere.
  if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path, &target) != 0 && errno == ENOENT) {
    return openRetrying(path, flags | O_CREAT, mode);
  }
  // The lstat and stat calls may have overwritten errno.
  errno = EEXIST;
  return -1;
}

int settleOpenedFile(int descriptor, struct stat& info) {
  if (::fstat(descriptor, &info) != 0) return errno;
  if (S_ISREG(info.st_mode)) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Clears one flag and keeps the others; a FIFO or device stays non-blocking.
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
  return 0;
}

int closeFile(int descriptor) { return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno; }

}  // namespace files
