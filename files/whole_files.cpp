/*
 * Takes one file at a time through begin, the caller's writes to the descriptor and place, with
 * finish called after the last. What descriptor_ and temporary_ hold is what discard still has to
 * undo, so it may run at any point, even twice.
 */
#include "files/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "files/durable.h"
#include "files/file_open.h"

namespace files {

WholeFiles::WholeFiles(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.ends_with('/')) folder_ += '/';
}

WholeFiles::~WholeFiles() { discard(); }

int WholeFiles::begin(const std::string& name, mode_t mode) {
  discard();
  name_ = name;
  const std::string pattern = folder_ + "." + name + ".XXXXXX";
  temporary_.assign(pattern.begin(), pattern.end());
  temporary_.push_back('\0');
  descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  // Emptied so that discard does not try to unlink a name that was never created.
  if (descriptor_ < 0) {
    const int error = errno;
    temporary_.clear();
    errno = error;
    return -1;
  }
  if (::fchmod(descriptor_, mode) != 0) {
    const int error = errno;
    // Closing and unlinking may change errno, hence the copy.
    discard();
    errno = error;
    return -1;
  }
  return descriptor_;
}

int WholeFiles::place() {
  int error = syncFile(descriptor_);
  // Closes even after a failed sync, but the earlier error is the one reported.
  if (const int closed = closeFile(descriptor_); error == 0) error = closed;
  descriptor_ = -1;
  if (error == 0 && ::rename(temporary_.data(), (folder_ + name_).c_str()) != 0) error = errno;
  if (error != 0) {
    discard();
    return error;
  }
  // The temporary name is gone after the rename; forgetting it leaves the destructor nothing to
  // unlink.
  temporary_.clear();
  return 0;
}

void WholeFiles::discard() {
  if (descriptor_ >= 0) closeFile(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.data());
  temporary_.clear();
}

int WholeFiles::finish() { return syncFolder(folder_); }

}  // namespace files
