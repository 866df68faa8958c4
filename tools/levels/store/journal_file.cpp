#include "tools/levels/store/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "files/durable.h"
#include "files/file_open.h"
#include "files/link_target.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "tools/levels/store/change_put_back.h"
#include "tools/levels/store/ending_signals.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/removed_on_signal.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

// The byte of the journal its writer holds locked while it runs.
constexpr off_t LIVE_LOCK = 0;
constexpr off_t LIVE_LOCK_LENGTH = 1;
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | files::OPEN_WITHOUT_WAITING;

// A descriptor closed on every way out; closing lets its locks go.
class Opened {
 public:
  explicit Opened(int descriptor) : descriptor_(descriptor) {}
  ~Opened() {
    if (descriptor_ >= 0) files::closeFile(descriptor_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// A line that says what was done to a journal, on standard error, always.
void tell(const std::string& line) { writeErrorLine("gravlin-levels: " + line); }

std::string noLocks(const std::string& journal, const std::string& data) {
  return journal + ": a journal of " + data +
         ", on a file system that keeps no locks, where a change still running cannot be told from one cut short; "
         "not acted on";
}

// Whether the name still names the open file: another run may have put the
// journal back and removed it meanwhile.
bool stillNamed(int descriptor, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(descriptor, &open) == 0 && open.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void removeNamed(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Failure(path + ": cannot remove the journal: " + systemText(errno));
  }
  if (const int error = files::syncFolder(files::folderOf(path)); error != 0) {
    throw Failure(path + ": cannot sync its folder: " + systemText(error));
  }
}

// The whole journal, or nothing where it is longer than any journal.
std::vector<std::uint8_t> readJournal(int descriptor, const std::string& path) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) throw Failure(path + ": cannot read: " + systemText(errno));
  if (static_cast<std::uint64_t>(status.st_size) > ChangeJournal::largest()) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  const files::Transfer read = files::readAt(descriptor, bytes.data(), bytes.size(), 0);
  if (read.error != 0) throw Failure(path + ": cannot read: " + systemText(read.error));
  bytes.resize(read.done);
  return bytes;
}

// Opened without waiting, and only an ordinary file: -1 where nothing is
// there.
int openJournal(const std::string& path, int access) {
  const int descriptor = files::openRetrying(path.c_str(), access | OPEN_FLAGS);
  if (descriptor < 0) {
    if (errno == ENOENT) return -1;
    throw Failure(path + ": cannot open the journal: " + systemText(errno));
  }
  struct stat status {};
  if (const int error = files::settleOpenedFile(descriptor, status); error != 0 || !S_ISREG(status.st_mode)) {
    files::closeFile(descriptor);
    throw Failure(path + (error != 0 ? ": cannot open the journal: " + systemText(error)
                                     : ": is not a regular file, so not a journal"));
  }
  return descriptor;
}

// Holds every journalled record, neighbours as one run, and everything
// past the old end, waiting for any program that holds some of it.
void holdJournalled(int descriptor, const std::string& path, const ChangeJournal& journal) {
  const auto hold = [&](off_t from, off_t length) {
    if (const int error = files::lockRange(descriptor, from, length, files::LockKind::Write)) {
      throw Failure(path + ": cannot lock: " + systemText(error));
    }
  };
  for (std::size_t i = 0; i < journal.size();) {
    std::size_t last = i;
    while (last + 1 < journal.size() && journal.record(last + 1).level == journal.record(last).level + 1) ++last;
    const auto from = static_cast<off_t>(recordOffset(journal.record(i).level));
    hold(from, static_cast<off_t>(recordOffset(journal.record(last).level)) + RECORD_BYTES - from);
    i = last + 1;
  }
  const off_t oldSize = journal.identity().oldSize;
  hold(oldSize, std::numeric_limits<off_t>::max() - oldSize);
}

std::string putBackLine(const std::string& data, const std::string& journalPath, const PutBack& done, bool kept,
                        bool removed) {
  std::string line = data + ": put back " + levelCount(done.own) + " from " + journalPath + ", a change cut short";
  if (!done.foreign.empty()) {
    const bool several = severalLevels(done.foreign);
    line += "; " + levelsNamed(done.foreign) + (several ? " were" : " was") +
            " written since by another program and " + (several ? "stay as they are" : "stays as it is");
  }
  if (kept) line += "; the file keeps its length, as another program wrote past its old end";
  if (removed) line += "; the file, which that change made, is removed";
  return line;
}

enum class Found { Nothing, Settled, Again };

// One look at the journal: waited for, put back or removed.
Found settleOnce(const std::string& data, const std::string& journalPath) {
  const Opened journalFile(openJournal(journalPath, O_RDWR));
  if (journalFile.get() < 0) return Found::Nothing;
  // Its writer holds it while it runs: this waits for its end.
  if (const int error = files::lockRangeKept(journalFile.get(), LIVE_LOCK, LIVE_LOCK_LENGTH, files::LockKind::Write,
                                             true)) {
    if (error == ENOLCK) throw Failure(noLocks(journalPath, data));
    throw Failure(journalPath + ": cannot lock the journal: " + systemText(error));
  }
  if (!stillNamed(journalFile.get(), journalPath)) return Found::Again;
  const std::optional<ChangeJournal> journal = ChangeJournal::read(readJournal(journalFile.get(), journalPath));
  if (!journal) {
    removeNamed(journalPath);
    tell(journalPath + ": removed, a journal cut short before its change began (" + data + " is as it was)");
    return Found::Settled;
  }
  const JournalIdentity identity = journal->identity();
  const auto notThisFile = [&] {
    return Failure(journalPath + ": a journal of another file than " + data +
                   " (not its device and inode), not applied; remove it once " + data + " is known to be whole");
  };
  const Opened dataFile(files::openRetrying(data.c_str(), O_RDWR | OPEN_FLAGS));
  if (dataFile.get() < 0) {
    if (errno == ENOENT) throw notThisFile();
    throw Failure(data + ": cannot open for writing: " + systemText(errno));
  }
  struct stat status {};
  if (const int error = files::settleOpenedFile(dataFile.get(), status); error != 0) {
    throw Failure(data + ": cannot open: " + systemText(error));
  }
  if (!S_ISREG(status.st_mode) || status.st_dev != identity.device || status.st_ino != identity.inode) {
    throw notThisFile();
  }
  holdJournalled(dataFile.get(), data, *journal);
  // Put back whole before a signal may end the program.
  EndingSignalsHeld held;
  const PutBack done = putBackChange(dataFile.get(), data, *journal, true);
  if (const int error = files::syncFile(dataFile.get()); error != 0) {
    throw Failure(data + ": cannot sync: " + systemText(error));
  }
  struct stat now {};
  const bool kept = ::fstat(dataFile.get(), &now) == 0 && now.st_size > identity.oldSize;
  // A file the change made, back to nothing and no other program's bytes in
  // it: as it was, not there.
  bool removed = false;
  if (identity.created && now.st_size == 0 && done.foreign.empty()) {
    std::string target;
    struct stat named {};
    if (files::followLinks(data, files::LinkRule::Any, target) == 0 && ::stat(target.c_str(), &named) == 0 &&
        named.st_dev == identity.device && named.st_ino == identity.inode && ::unlink(target.c_str()) == 0) {
      removed = true;
      files::syncFolder(files::folderOf(target));
    }
  }
  removeNamed(journalPath);
  tell(putBackLine(data, journalPath, done, kept, removed));
  if (const int sig = held.release()) throw EndedBySignal{sig};
  return Found::Settled;
}

}  // namespace

std::string journalPathOf(const std::string& dataPath) {
  std::string target;
  if (const int error = files::followLinks(dataPath, files::LinkRule::Any, target)) {
    throw Failure(dataPath + ": cannot follow: " + systemText(error));
  }
  return target + "-journal";
}

bool settleJournal(const std::string& dataPath) {
  const std::string journalPath = journalPathOf(dataPath);
  bool settled = false;
  for (;;) {
    const Found found = settleOnce(dataPath, journalPath);
    if (found == Found::Nothing) return settled;
    settled = settled || found == Found::Settled;
  }
}

void refuseUnsettledJournal(const std::string& dataPath) {
  const std::string journalPath = journalPathOf(dataPath);
  const Opened journalFile(openJournal(journalPath, O_RDONLY));
  if (journalFile.get() < 0) return;
  const int error = files::lockRangeKept(journalFile.get(), LIVE_LOCK, LIVE_LOCK_LENGTH, files::LockKind::Read, false);
  // A change that still runs holds its records: the reads wait for its end.
  if (error == EAGAIN) return;
  if (error == ENOLCK) throw Failure(noLocks(journalPath, dataPath));
  if (error != 0) throw Failure(journalPath + ": cannot lock the journal: " + systemText(error));
  if (!stillNamed(journalFile.get(), journalPath)) return;
  // One cut short was never acted on: the file is as it was.
  if (!ChangeJournal::read(readJournal(journalFile.get(), journalPath))) return;
  throw Failure(dataPath + ": a change was cut short and is not put back yet (" + journalPath +
                "); gravlin-levels recover, or any command that writes the file, puts it back");
}

JournalSlot::JournalSlot(const std::string& dataPath, mode_t mode) : path_(journalPathOf(dataPath)) {
  for (;;) {
    {
      // Made and named for the signal handler with the signals held, so
      // that none comes between.
      EndingSignalsHeld held;
      descriptor_ = files::openRetrying(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      const int made = errno;
      if (descriptor_ >= 0) RemovedOnSignal::name(path_.c_str());
      if (const int sig = held.release()) RemovedOnSignal::endBy(sig);
      if (descriptor_ < 0 && made != EEXIST) {
        // Told once there is something to write: a change that finds
        // nothing to do needs no journal.
        unmade_ = made;
        return;
      }
    }
    if (descriptor_ < 0) {
      settleJournal(dataPath);
      continue;
    }
    // Another run may have opened it before this one held it, taken it for
    // one cut short and removed it.
    const int error = files::lockRangeKept(descriptor_, LIVE_LOCK, LIVE_LOCK_LENGTH, files::LockKind::Write, true);
    if ((error == 0 || error == ENOLCK) && stillNamed(descriptor_, path_)) return;
    RemovedOnSignal::name(nullptr);
    files::closeFile(descriptor_);
    descriptor_ = -1;
    if (error != 0 && error != ENOLCK) throw Failure(path_ + ": cannot lock the journal: " + systemText(error));
  }
}

JournalSlot::~JournalSlot() {
  if (descriptor_ < 0) return;
  RemovedOnSignal::name(nullptr);
  if (!written_) ::unlink(path_.c_str());
  files::closeFile(descriptor_);
}

void JournalSlot::write(ChangeJournal& journal) {
  if (unmade_ != 0) {
    throw Failure(path_ + ": cannot make the journal: " + systemText(unmade_) + "; nothing is written");
  }
  const std::span<const std::uint8_t> bytes = journal.seal();
  int error = files::writeAt(descriptor_, bytes.data(), bytes.size(), 0).error;
  if (error == 0) error = files::syncFile(descriptor_);
  if (error == 0) error = files::syncFolder(files::folderOf(path_));
  if (error != 0) throw Failure(path_ + ": cannot write the journal: " + systemText(error) + "; nothing is written");
  written_ = true;
}

void JournalSlot::remove() {
  removeNamed(path_);
  files::closeFile(descriptor_);
  descriptor_ = -1;
}

}  // namespace levels_tool
