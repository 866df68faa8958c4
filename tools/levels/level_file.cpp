#include "tools/levels/level_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "tools/levels/form/level_number.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

int openRetrying(const std::string& path, int flags) {
  for (;;) {
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

Failure notRegular(const std::string& path, mode_t mode) {
  return Failure(path + ": is " + fileKind(mode) + ", not a regular file");
}

}  // namespace

std::string fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISREG(mode)) return "a regular file";
  return "a special file";
}

LevelFile::LevelFile(std::string path, Use use) : path_(std::move(path)) {
  // A look at the name first, so that a device or FIFO is never opened:
  // opening one can block or act on the device.
  struct stat named {};
  if (::stat(path_.c_str(), &named) == 0) {
    if (!S_ISREG(named.st_mode)) throw notRegular(path_, named.st_mode);
  } else if (errno == ENOENT && use == Use::Read) {
    throw Failure(path_ + ": no such file");
  } else if (errno != ENOENT) {
    throw Failure(path_ + ": cannot open: " + systemText(errno));
  }

  // Non-blocking, in case the name changed into a FIFO since the look.
  const int access = use == Use::Read ? O_RDONLY : O_RDWR | O_CREAT;
  descriptor_ = openRetrying(path_, access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor_ < 0) {
    const int error = errno;
    if (error == ENOENT && use == Use::Read) throw Failure(path_ + ": no such file");
    throw Failure(path_ + (use == Use::Read ? ": cannot open: " : ": cannot open for writing: ") + systemText(error));
  }
  if (::fstat(descriptor_, &status_) != 0) {
    const int error = errno;
    ::close(descriptor_);
    descriptor_ = -1;
    throw Failure(path_ + ": cannot open: " + systemText(error));
  }
  if (!S_ISREG(status_.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw notRegular(path_, status_.st_mode);
  }
  // A regular file: reads and writes may block as usual.
  const int flags = ::fcntl(descriptor_, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK);
}

LevelFile::~LevelFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

LevelRecord LevelFile::read(int level) const {
  const std::vector<std::uint8_t> bytes = readBytes(recordOffset(level), RECORD_BYTES);
  return LevelRecord::fromBytes(bytes);
}

std::vector<std::uint8_t> LevelFile::readBytes(std::int64_t from, std::size_t length) const {
  std::vector<std::uint8_t> bytes(length);
  std::size_t got = 0;
  const auto offset = static_cast<off_t>(from);
  while (got < bytes.size()) {
    const ssize_t n = ::pread(descriptor_, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(path_ + ": cannot read: " + systemText(errno));
    if (n == 0) break;  // the end of the file
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

void LevelFile::write(int level, const LevelRecord& record) {
  const auto bytes = record.bytes();
  std::size_t put = 0;
  const auto offset = static_cast<off_t>(recordOffset(level));
  while (put < bytes.size()) {
    const ssize_t n = ::pwrite(descriptor_, bytes.data() + put, bytes.size() - put, offset + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error has run out of room.
      const int error = n < 0 ? errno : ENOSPC;
      throw Failure(path_ + ": cannot write level " + std::to_string(level) + ": " + systemText(error) +
                    (put > 0 ? " (the record is written in part)" : ""));
    }
    put += static_cast<std::size_t>(n);
  }
}

void LevelFile::shrinkTo(std::int64_t length) {
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) throw Failure(path_ + ": cannot cut back to " + std::to_string(length) + " bytes: " + systemText(errno));
}

void LevelFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  // An interrupted close has still released the descriptor.
  if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR) {
    throw Failure(path_ + ": cannot close: " + systemText(errno));
  }
}

bool LevelFile::sameFileAs(const struct stat& other) const {
  return status_.st_dev == other.st_dev && status_.st_ino == other.st_ino;
}

}  // namespace levels_tool
