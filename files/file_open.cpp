#include "files/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>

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
  if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path, &target) != 0 && errno == ENOENT) {
    return openRetrying(path, flags | O_CREAT, mode);
  }
  errno = EEXIST;
  return -1;
}

bool isRegularFile(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace files
