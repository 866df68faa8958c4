/*
 * Flushes with fsync or syncfs, repeated while errno is EINTR; a folder is opened read-only and
 * goes through the same loop as a file.
 */
#include "files/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_open.h"

namespace files {

int syncFile(int descriptor) {
  while (::fsync(descriptor) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int syncFolder(const std::string& folder) {
  const int descriptor = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const int error = syncFile(descriptor);
  const int closed = closeFile(descriptor);
  // The descriptor is closed even after a failed sync, whose error takes precedence.
  return error != 0 ? error : closed;
}

int syncFileSystem(int descriptor) {
  while (::syncfs(descriptor) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at index 0 is the root: "/a" gives "/", "a/b" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace files
