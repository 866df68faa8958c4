#include "tools/levels/level_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>

#include "files/file_open.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "files/room.h"
#include "tools/levels/ending_signals.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

// Non-blocking, in case the name changed into a FIFO since the look.
constexpr int OPEN_FLAGS = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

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

void LevelFile::openForWriting() {
  for (;;) {
    descriptor_ = files::openRetrying(path_.c_str(), O_RDWR | OPEN_FLAGS);
    if (descriptor_ >= 0 || errno != ENOENT) return;
    descriptor_ = files::createFile(path_.c_str(), O_RDWR | OPEN_FLAGS, 0666);
    if (descriptor_ >= 0) {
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

LevelRecord LevelFile::read(int level) const {
  std::array<std::uint8_t, RECORD_BYTES> bytes{};
  const auto offset = static_cast<off_t>(recordOffset(level));
  std::optional<RecordHeld> held;
  if (!inChange_) held.emplace(descriptor_, offset, files::LockKind::Read);
  if (held && held->error() != 0) throw Failure(path_ + ": cannot lock level " + std::to_string(level) + ": " + systemText(held->error()));
  const files::Transfer read = files::readAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (read.error != 0) throw Failure(path_ + ": cannot read: " + systemText(read.error));
  // Bytes past the end of the file count as 0.
  return LevelRecord::fromBytes(std::span(bytes).first(read.done));
}

std::vector<std::uint8_t> LevelFile::readBytes(std::int64_t from, std::size_t length) const {
  std::vector<std::uint8_t> bytes(length);
  const auto offset = static_cast<off_t>(from);
  // The whole run at once, so that no record in it is seen half written;
  // inside a change its records are held already, and a lock of this run
  // would let them go.
  if (!inChange_) {
    if (const int error = files::lockRange(descriptor_, offset, static_cast<off_t>(length), files::LockKind::Read)) {
      throw Failure(path_ + ": cannot lock: " + systemText(error));
    }
  }
  const files::Transfer read = files::readAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (!inChange_) files::unlockRange(descriptor_, offset, static_cast<off_t>(length));
  if (read.error != 0) throw Failure(path_ + ": cannot read: " + systemText(read.error));
  bytes.resize(read.done);  // the end of the file
  return bytes;
}

void LevelFile::failWrite(int level, int error, bool inPart) {
  if (!inChange_) removeIfCreated();
  throw Failure(path_ + ": cannot write level " + std::to_string(level) + ": " + systemText(error) +
                (inPart ? " (the record is written in part)" : " (the record is unchanged)"));
}

void LevelFile::write(int level, const LevelRecord& record) {
  const auto bytes = record.bytes();
  const auto offset = static_cast<off_t>(recordOffset(level));
  std::optional<RecordHeld> held;
  if (!inChange_) held.emplace(descriptor_, offset, files::LockKind::Write);
  if (held && held->error() != 0) throw Failure(path_ + ": cannot lock level " + std::to_string(level) + ": " + systemText(held->error()));

  // Room for every byte first, so that a full disk changes none of them;
  // where the file system cannot promise room, the old bytes are kept to be
  // put back.
  files::OldBytes old;
  bool oldKept = false;
  if (const int error = files::reserveRoom(descriptor_, offset, bytes.size()); error != 0) {
    if (!files::cannotReserve(error)) failWrite(level, error, false);
    const int keepError = files::keepOldBytes(descriptor_, offset, bytes.size(), old);
    if (keepError != 0) throw Failure(path_ + ": cannot read: " + systemText(keepError));
    oldKept = true;
  }

  EndingSignalsHeld signalsHeld;
  const files::Transfer written = files::writeAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (written.error != 0) {
    const bool inPart = written.done > 0 && !(oldKept && files::putBackOldBytes(descriptor_, old, bytes.size()) == 0);
    failWrite(level, written.error, inPart);
  }
  if (!inChange_) created_.clear();  // a whole record: the file stays
  if (const int sig = signalsHeld.release()) throw EndedBySignal{sig};
}

void LevelFile::cutBackAgain() {
  int result;
  do {
    result = ::ftruncate(descriptor_, status_.st_size);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    throw Failure(path_ + ": cannot cut back to " + std::to_string(size()) + " bytes: " + systemText(errno));
  }
}

bool LevelFile::cutBack(std::span<const int> levels) {
  struct stat now {};
  if (::fstat(descriptor_, &now) != 0) throw Failure(path_ + ": cannot read: " + systemText(errno));
  const off_t end = status_.st_size;
  // Past the old end, held against the others for the rest of the change
  // (endChange lets it go), but only if nobody is writing there now: a
  // wait here while holding these records could wait for ever.
  bool cut = files::lockRangeIfFree(descriptor_, end, std::numeric_limits<off_t>::max() - end,
                                    files::LockKind::Write) == 0;
  if (cut) changeRuns_.emplace_back(end, std::numeric_limits<off_t>::max() - end);
  std::vector<std::uint8_t> past;
  if (cut) {
    past = readBytes(end, static_cast<std::size_t>(std::max<off_t>(now.st_size - end, 0)));
    for (const int level : levels) {
      const auto from = std::clamp<std::int64_t>(recordOffset(level) - end, 0, static_cast<std::int64_t>(past.size()));
      const auto to = std::clamp<std::int64_t>(recordOffset(level) + static_cast<std::int64_t>(RECORD_BYTES) - end, 0,
                                               static_cast<std::int64_t>(past.size()));
      std::fill(past.begin() + from, past.begin() + to, 0);
    }
    // Anything else there is another program's.
    cut = std::all_of(past.begin(), past.end(), [](std::uint8_t byte) { return byte == 0; });
  }
  if (cut) {
    cutBackAgain();
    return true;
  }
  // Past the file's present end they read as zeros already.
  static constexpr std::array<std::uint8_t, RECORD_BYTES> ZEROS{};
  for (const int level : levels) {
    const auto offset = std::max<off_t>(static_cast<off_t>(recordOffset(level)), end);
    const auto recordEnd =
        std::min<off_t>(static_cast<off_t>(recordOffset(level)) + static_cast<off_t>(RECORD_BYTES), now.st_size);
    if (offset >= recordEnd) continue;
    const files::Transfer cleared =
        files::writeAt(descriptor_, ZEROS.data(), static_cast<std::size_t>(recordEnd - offset), offset);
    if (cleared.error != 0) {
      throw Failure(path_ + ": cannot write level " + std::to_string(level) + ": " + systemText(cleared.error));
    }
  }
  return false;
}

void LevelFile::beginChange(std::vector<int> levels) {
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  std::vector<std::pair<off_t, off_t>> runs;
  for (std::size_t i = 0; i < levels.size();) {
    std::size_t last = i;
    while (last + 1 < levels.size() && levels[last + 1] == levels[last] + 1) ++last;
    const auto from = static_cast<off_t>(recordOffset(levels[i]));
    const auto to = static_cast<off_t>(recordOffset(levels[last])) + static_cast<off_t>(RECORD_BYTES);
    if (const int error = files::lockRange(descriptor_, from, to - from, files::LockKind::Write)) {
      for (const auto& [offset, length] : runs) files::unlockRange(descriptor_, offset, length);
      throw Failure(path_ + ": cannot lock level " + std::to_string(levels[i]) + ": " + systemText(error));
    }
    runs.emplace_back(from, to - from);
    i = last + 1;
  }
  changeRuns_ = std::move(runs);
  inChange_ = true;
  // Another program may have made the file longer since it was opened.
  if (struct stat now {}; ::fstat(descriptor_, &now) == 0) status_.st_size = now.st_size;
}

void LevelFile::endChange(bool kept) {
  for (const auto& [offset, length] : changeRuns_) files::unlockRange(descriptor_, offset, length);
  changeRuns_.clear();
  inChange_ = false;
  if (kept) {
    created_.clear();
  } else {
    removeIfCreated();
  }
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
