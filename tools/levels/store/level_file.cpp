#include "tools/levels/store/level_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>

#include "files/durable.h"
#include "files/file_open.h"
#include "files/link_target.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/journal_file.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// In case the name changed into a FIFO since the look.
constexpr int OPEN_FLAGS = files::OPEN_WITHOUT_WAITING | O_CLOEXEC | O_NOCTTY;

Failure notRegular(const std::string& path, mode_t mode) {
  return Failure(path + ": is " + fileKind(mode) + ", not a regular file");
}

// A level's record, held for the time of one transfer; let go on every way
// out (closing the file would as well).
class RecordHeld {
 public:
  RecordHeld(int descriptor, off_t offset, files::LockKind kind) : descriptor_(descriptor), offset_(offset) {
    error_ = files::lockRange(descriptor, offset, RECORD_BYTES, kind);
  }
  ~RecordHeld() {
    if (error_ == 0) files::unlockRange(descriptor_, offset_, RECORD_BYTES);
  }
  RecordHeld(const RecordHeld&) = delete;
  RecordHeld& operator=(const RecordHeld&) = delete;
  int error() const { return error_; }

 private:
  int descriptor_;
  off_t offset_;
  int error_ = 0;
};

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

LevelFile::LevelFile(std::string path, Use use) : path_(std::move(path)), use_(use) {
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
  if (use == Use::Write) {
    settleJournal(path_);
  } else {
    refuseUnsettledJournal(path_);
  }

  if (use == Use::Write) {
    openForWriting();
  } else {
    descriptor_ = files::openRetrying(path_.c_str(), O_RDONLY | OPEN_FLAGS);
  }
  if (descriptor_ < 0) {
    const int error = errno;
    if (error == ENOENT && use == Use::Read) throw Failure(path_ + ": no such file");
    throw Failure(path_ + (use == Use::Read ? ": cannot open: " : ": cannot open for writing: ") + systemText(error));
  }
  // A regular file: reads and writes may block as usual.
  if (const int error = files::settleOpenedFile(descriptor_, status_); error != 0) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw Failure(path_ + ": cannot open: " + systemText(error));
  }
  if (!S_ISREG(status_.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw notRegular(path_, status_.st_mode);
  }
}

void LevelFile::openForWriting() {
  for (;;) {
    descriptor_ = files::openRetrying(path_.c_str(), O_RDWR | OPEN_FLAGS);
    if (descriptor_ >= 0 || errno != ENOENT) return;
    descriptor_ = files::createFile(path_.c_str(), O_RDWR | OPEN_FLAGS, 0666);
    if (descriptor_ >= 0) {
      madeHere_ = true;
      // By its resolved name: behind a symbolic link, the target is what
      // was created.
      if (char* resolved = ::realpath(path_.c_str(), nullptr)) {
        created_ = resolved;
        std::free(resolved);
      }
      return;
    }
    if (errno != EEXIST) return;
    // Someone else created it meanwhile: open that one.
  }
}

void LevelFile::removeIfCreated() {
  if (created_.empty()) return;
  const std::string name = std::move(created_);
  created_.clear();
  // Only while it is still this file and empty: another program may have
  // written a record into it meanwhile.
  struct stat now {}, named {};
  if (::fstat(descriptor_, &now) == 0 && now.st_size == 0 && ::stat(name.c_str(), &named) == 0 &&
      named.st_dev == now.st_dev && named.st_ino == now.st_ino) {
    ::unlink(name.c_str());
  }
}

LevelFile::~LevelFile() {
  if (descriptor_ < 0) return;
  // Created for a write that never came (a refused copy, say): not kept.
  removeIfCreated();
  ::close(descriptor_);
}

void LevelFile::measure() {
  if (struct stat now {}; ::fstat(descriptor_, &now) == 0) status_.st_size = now.st_size;
}

LevelRecord LevelFile::read(int level, Held heldBy) const {
  std::array<std::uint8_t, RECORD_BYTES> bytes{};
  const auto offset = static_cast<off_t>(recordOffset(level));
  std::optional<RecordHeld> held;
  if (heldBy == Held::ForThisCall) held.emplace(descriptor_, offset, files::LockKind::Read);
  if (held && held->error() != 0) failLock(level, held->error());
  const files::Transfer read = files::readAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (read.error != 0) throw Failure(path_ + ": cannot read: " + systemText(read.error));
  // Bytes past the end of the file count as 0.
  return LevelRecord::fromBytes(std::span(bytes).first(read.done));
}

std::vector<std::uint8_t> LevelFile::readBytes(std::int64_t from, std::size_t length, Held heldBy) const {
  std::vector<std::uint8_t> bytes(length);
  bytes.resize(readInto(from, bytes, heldBy));  // the end of the file
  return bytes;
}

std::size_t LevelFile::readInto(std::int64_t from, std::span<std::uint8_t> into, Held heldBy) const {
  const auto offset = static_cast<off_t>(from);
  const auto length = static_cast<off_t>(into.size());
  // The whole run at once, so that no record in it is seen half written.
  const bool ownLock = heldBy == Held::ForThisCall;
  if (ownLock) {
    if (const int error = files::lockRange(descriptor_, offset, length, files::LockKind::Read)) {
      throw Failure(path_ + ": cannot lock: " + systemText(error));
    }
  }
  const files::Transfer read = files::readAt(descriptor_, into.data(), into.size(), offset);
  if (ownLock) files::unlockRange(descriptor_, offset, length);
  if (read.error != 0) throw Failure(path_ + ": cannot read: " + systemText(read.error));
  return read.done;
}

void LevelFile::failLock(int level, int error) const {
  throw Failure(path_ + ": cannot lock level " + std::to_string(level) + ": " + systemText(error));
}

int LevelFile::syncError() const {
  if (const int error = files::syncFile(descriptor_); error != 0) return error;
  std::string target;
  if (madeHere_ && files::followLinks(path_, files::LinkRule::Any, target) == 0) {
    return files::syncFolder(files::folderOf(target));
  }
  return 0;
}

void LevelFile::sync() {
  if (const int error = syncError(); error != 0) throw Failure(path_ + ": cannot sync: " + systemText(error));
}

void LevelFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor < 0) return;
  // A change cut short while this one read: what it read may be half of it.
  if (use_ == Use::Read) {
    try {
      refuseUnsettledJournal(path_);
    } catch (...) {
      files::closeFile(descriptor);
      throw;
    }
  }
  if (const int error = files::closeFile(descriptor); error != 0) {
    throw Failure(path_ + ": cannot close: " + systemText(error));
  }
}

bool LevelFile::sameFileAs(const struct stat& other) const {
  return status_.st_dev == other.st_dev && status_.st_ino == other.st_ino;
}

}  // namespace levels_tool
