#include "tools/levels/store/level_change.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "files/room.h"
#include "tools/levels/store/change_put_back.h"
#include "tools/levels/store/ending_signals.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

constexpr LevelFile::Held HELD = LevelFile::Held::AlreadyByCaller;
constexpr auto RECORD_LENGTH = static_cast<off_t>(RECORD_BYTES);
// A span goes out in pieces of at most this many records; the ending
// signals are looked at between two.
constexpr int PIECE_RECORDS = 4096;

off_t offsetOf(int level) { return static_cast<off_t>(recordOffset(level)); }

// The level whose record holds the byte at `offset` of a run, or the next
// one when the byte lies between two records.
int levelAt(off_t offset, int first, int last) {
  int level = first;
  while (level < last && offsetOf(level) + RECORD_LENGTH <= offset) ++level;
  return level;
}

}  // namespace

WriteOrder orderForMove(long distance) {
  const long records = std::clamp<long>(distance < 0 ? -distance : distance, 1, PIECE_RECORDS);
  return {distance > 0, static_cast<int>(records)};
}

LevelChange::LevelChange(LevelFile& file, std::span<const int> levels) : file_(file) {
  const std::vector<LevelRange> runs = neighbourRuns(levels);
  // A change of one record needs no journal: its one write is whole or
  // put back on its own.
  if (runs.size() > 1 || (runs.size() == 1 && runs.front().first != runs.front().last)) {
    journal_.emplace(file.path(), file.mode() & 0666);
  }
  for (const LevelRange& range : runs) {
    Run run;
    run.first = range.first;
    run.last = range.last;
    const off_t from = offsetOf(run.first);
    holdRun(from, offsetOf(run.last) + RECORD_LENGTH - from, run.first);
    runs_.push_back(std::move(run));
  }
  file_.measure();
  oldSize_ = static_cast<off_t>(file_.size());
  try {
    for (Run& run : runs_) {
      const off_t from = offsetOf(run.first);
      run.old = file_.readBytes(from, static_cast<std::size_t>(offsetOf(run.last) + RECORD_LENGTH - from), HELD);
    }
  } catch (...) {
    for (const auto& [offset, length] : held_) files::unlockRange(file_.descriptor(), offset, length);
    file_.removeIfCreated();
    throw;
  }
}

void LevelChange::holdRun(off_t offset, off_t length, int level) {
  if (const int error = files::lockRange(file_.descriptor(), offset, length, files::LockKind::Write)) {
    for (const auto& [from, held] : held_) files::unlockRange(file_.descriptor(), from, held);
    held_.clear();
    file_.failLock(level, error);
  }
  held_.emplace_back(offset, length);
}

LevelChange::~LevelChange() {
  for (const auto& [offset, length] : held_) files::unlockRange(file_.descriptor(), offset, length);
  if (kept_) {
    file_.keepIfCreated();
  } else {
    file_.removeIfCreated();
  }
}

std::vector<LevelChange::Run>::iterator LevelChange::runOf(int level) {
  const auto found = std::upper_bound(runs_.begin(), runs_.end(), level,
                                      [](int wanted, const Run& run) { return wanted < run.first; });
  if (found == runs_.begin() || std::prev(found)->last < level) {
    throw std::out_of_range("level " + std::to_string(level) + " is not in the change");
  }
  return std::prev(found);
}

const LevelChange::Run& LevelChange::runOf(int level) const {
  return *const_cast<LevelChange*>(this)->runOf(level);
}

FileLevel LevelChange::before(int level) const {
  const Run& run = runOf(level);
  const auto start = static_cast<std::size_t>(offsetOf(level) - offsetOf(run.first));
  const std::size_t held = start < run.old.size() ? std::min(RECORD_BYTES, run.old.size() - start) : 0;
  return {level, LevelRecord::fromBytes(std::span(run.old).subspan(std::min(start, run.old.size()), held)),
          recordBytesInFile(level, oldSize_)};
}

ChangeCounts LevelChange::layOutAndCount(std::span<const LevelWrite> writes, Growth growth, std::vector<int>& levels) {
  // The lowest and highest level written in each run.
  std::vector<std::pair<int, int>> bounds(runs_.size(), {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
  std::vector<bool> written(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1));
  ChangeCounts counts;
  for (const LevelWrite& write : writes) {
    auto& [low, high] = bounds[static_cast<std::size_t>(runOf(write.level) - runs_.begin())];
    low = std::min(low, write.level);
    high = std::max(high, write.level);
    const auto index = static_cast<std::size_t>(write.level - LOWEST_LEVEL);
    if (!written[index]) ++counts.levels;
    written[index] = true;
  }
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    const auto [low, high] = bounds[i];
    if (low > high) continue;
    run.from = offsetOf(low);
    run.to = offsetOf(high) + RECORD_LENGTH;
    run.bytes.assign(static_cast<std::size_t>(run.to - run.from), 0);
    // The bytes between the records as they are; past the old end zeros.
    const auto skip = static_cast<std::size_t>(run.from - offsetOf(run.first));
    if (skip < run.old.size()) {
      const std::size_t kept = std::min(run.bytes.size(), run.old.size() - skip);
      std::memcpy(run.bytes.data(), run.old.data() + skip, kept);
    }
  }
  for (const LevelWrite& write : writes) {
    Run& run = *runOf(write.level);
    const auto bytes = write.record.bytes();
    std::memcpy(run.bytes.data() + (offsetOf(write.level) - run.from), bytes.data(), bytes.size());
  }
  counts.oldSize = oldSize_;
  counts.newSize = oldSize_;
  counts.created = file_.created();
  for (Run& run : runs_) {
    for (int level = run.first; level <= run.last; ++level) {
      if (written[static_cast<std::size_t>(level - LOWEST_LEVEL)]) levels.push_back(level);
    }
    if (growth == Growth::Never && run.to > oldSize_) {
      // What lies past the old end are zeros, as the file reads there.
      run.to = std::max(run.from, oldSize_);
      run.bytes.resize(static_cast<std::size_t>(run.to - run.from));
    }
    if (run.bytes.empty()) continue;
    counts.newSize = std::max<std::int64_t>(counts.newSize, run.to);
    for (int level = run.first; level <= run.last; ++level) {
      if (!written[static_cast<std::size_t>(level - LOWEST_LEVEL)]) continue;
      const auto at = static_cast<std::size_t>(offsetOf(level) - run.from);
      // Past a span cut at the old end the record is zeros, as it reads.
      std::array<std::uint8_t, RECORD_BYTES> after{};
      if (at < run.bytes.size()) {
        std::memcpy(after.data(), run.bytes.data() + at, std::min(RECORD_BYTES, run.bytes.size() - at));
      }
      countWritten(before(level), after, counts);
    }
  }
  return counts;
}

bool LevelChange::makeRoom(const Run& run) {
  const int descriptor = file_.descriptor();
  int error = files::reserveRoom(descriptor, run.from, run.to - run.from);
  if (error == 0) return true;
  if (files::cannotReserve(error)) return false;
  // Which record it is that finds no room, for the message.
  int level = levelAt(run.from, run.first, run.last);
  for (int each = level; each <= run.last && offsetOf(each) < run.to; ++each) {
    if (const int alone = files::reserveRoom(descriptor, offsetOf(each), RECORD_LENGTH);
        alone != 0 && !files::cannotReserve(alone)) {
      level = each;
      error = alone;
      break;
    }
  }
  throw Failure(file_.path() + ": cannot write level " + std::to_string(level) + ": " + systemText(error) +
                " (the record is unchanged)");
}

ChangeJournal LevelChange::journalOf(const std::vector<int>& written) const {
  const JournalIdentity identity{static_cast<std::uint64_t>(file_.device()), static_cast<std::uint64_t>(file_.inode()),
                                 oldSize_, file_.created()};
  ChangeJournal journal(identity, written.size());
  for (int level : written) {
    const Run& run = runOf(level);
    const auto old = static_cast<std::size_t>(offsetOf(level) - offsetOf(run.first));
    const auto now = static_cast<std::size_t>(offsetOf(level) - run.from);
    // Past the old end, and past a span that ends at it, as zeros.
    const std::span<const std::uint8_t> before(run.old.data() + std::min(old, run.old.size()),
                                               std::min(RECORD_BYTES, run.old.size() - std::min(old, run.old.size())));
    const std::span<const std::uint8_t> after(run.bytes.data() + std::min(now, run.bytes.size()),
                                              std::min(RECORD_BYTES, run.bytes.size() - std::min(now, run.bytes.size())));
    journal.add(level, before, after);
  }
  return journal;
}

void LevelChange::writeSpans(EndingSignalsHeld& held, WriteOrder order) {
  for (std::size_t each = 0; each < runs_.size(); ++each) {
    const Run& run = runs_[order.downward ? runs_.size() - 1 - each : each];
    if (run.bytes.empty()) continue;
    const bool reserved = makeRoom(run);
    // Pieces of whole records and the bytes after them, up to the span's
    // end: from its first record up, or from its last down.
    const int low = levelAt(run.from, run.first, run.last);
    const int high = low + static_cast<int>((run.to - 1 - run.from) / LEVEL_STRIDE);
    const int pieces = (high - low) / order.pieceRecords + 1;
    for (int piece = 0; piece < pieces; ++piece) {
      const int first = order.downward ? std::max(low, high - (piece + 1) * order.pieceRecords + 1)
                                       : low + piece * order.pieceRecords;
      const int last = std::min(high, first + order.pieceRecords - 1);
      const off_t from = std::max(run.from, offsetOf(first));
      const off_t to = std::min(run.to, offsetOf(last) + LEVEL_STRIDE);
      const auto size = static_cast<std::size_t>(to - from);
      const files::Transfer done = files::writeAt(file_.descriptor(), run.bytes.data() + (from - run.from), size, from);
      if (done.error != 0) {
        const off_t stopped = from + static_cast<off_t>(done.done);
        const int level = levelAt(stopped, run.first, run.last);
        // Without room made, the old bytes go back at once, as for a
        // record on its own.
        const bool inPart = reserved && stopped > offsetOf(level);
        throw Failure(file_.path() + ": cannot write level " + std::to_string(level) + ": " + systemText(done.error) +
                      (inPart ? " (the record is written in part)" : " (the record is unchanged)"));
      }
      if (const int sig = held.pending()) throw EndedBySignal{sig};
    }
  }
}

ChangeCounts LevelChange::write(std::span<const LevelWrite> writes, WriteOrder order, Growth growth) {
  std::vector<int> written;
  const ChangeCounts counts = layOutAndCount(writes, growth, written);
  if (!journal_) {
    if (!runs_.empty()) writeAlone(runs_.front());
    return counts;
  }
  ChangeJournal journal = journalOf(written);
  // Held over all the writes, not only over each: a signal between two
  // records would otherwise end the program with only some of them written.
  EndingSignalsHeld held;
  // From now on the journal stays, whole or not, until the change ends.
  RemovedOnSignal::name(nullptr);
  journal_->write(journal);
  try {
    writeSpans(held, order);
    file_.sync();
    journal_->remove();
    kept_ = true;
  } catch (const Failure& failure) {
    try {
      putBack(journal);
    } catch (const Failure& undo) {
      throw Failure(std::string(failure.what()) + "; putting the file back failed too: " + undo.what() + "; " +
                    journal_->path() + " keeps what puts it back");
    }
    if (counts.levels == 1) throw;  // the one record is as it was
    throw Failure(std::string(failure.what()) + "; every level is put back as it was");
  } catch (const EndedBySignal&) {
    // Every piece up to the signal is written whole; all of them go back.
    putBack(journal);
    throw;
  } catch (const std::bad_alloc&) {
    // In the room the shortage gave back.
    putBack(journal);
    throw;
  }
  return counts;
}

void LevelChange::putBack(const ChangeJournal& journal) {
  // Past the old end, held against the others for the rest of the change,
  // but only if nobody is writing there now.
  const int descriptor = file_.descriptor();
  const off_t beyond = std::numeric_limits<off_t>::max() - oldSize_;
  const bool held = files::lockRangeIfFree(descriptor, oldSize_, beyond, files::LockKind::Write) == 0;
  if (held) held_.emplace_back(oldSize_, beyond);
  putBackChange(descriptor, file_.path(), journal, held);
  file_.sync();
  journal_->remove();
}

void LevelChange::writeAlone(const Run& run) {
  const int descriptor = file_.descriptor();
  const int level = run.first;
  const auto length = static_cast<std::size_t>(run.to - run.from);
  const auto fail = [&](int error, bool inPart) {
    throw Failure(file_.path() + ": cannot write level " + std::to_string(level) + ": " + systemText(error) +
                  (inPart ? " (the record is written in part)" : " (the record is unchanged)"));
  };
  // Room for every byte first, so that a full disk changes none of them;
  // where the file system cannot promise room, the old bytes are kept to be
  // put back. Where the record may reach past the end, the file's length is
  // kept too: room reserved there makes the file longer, and a write that
  // fails gives it back.
  files::OldBytes old;
  old.offset = run.from;
  old.size = -1;
  if (run.to > oldSize_) {
    if (struct stat now {}; ::fstat(descriptor, &now) == 0) old.size = now.st_size;
  }
  bool oldKept = false;
  if (length > 0) {
    if (const int error = files::reserveRoom(descriptor, run.from, run.to - run.from); error != 0) {
      if (!files::cannotReserve(error)) fail(error, false);
      const int keepError = files::keepOldBytes(descriptor, run.from, length, old);
      if (keepError != 0) throw Failure(file_.path() + ": cannot read: " + systemText(keepError));
      oldKept = true;
    }
  }
  EndingSignalsHeld signalsHeld;
  const files::Transfer written = files::writeAt(descriptor, run.bytes.data(), length, run.from);
  if (written.error != 0) {
    // Without the old bytes only the length goes back, and a record written
    // in part stays so where its written bytes lie before the old end.
    fail(written.error, files::putBackShortWrite(descriptor, old, oldKept, length, written.done) > 0);
  }
  kept_ = true;  // a whole record: the file stays
  file_.keepIfCreated();
  if (const int error = file_.syncError(); error != 0) {
    throw Failure(file_.path() + ": cannot write level " + std::to_string(level) + ": " + systemText(error) +
                  " (the record is written, but may not be on the disk)");
  }
  if (const int sig = signalsHeld.release()) throw EndedBySignal{sig};
}

ChangeCounts writeLevels(LevelFile& file, std::span<const LevelWrite> writes) {
  std::vector<int> levels;
  levels.reserve(writes.size());
  for (const LevelWrite& write : writes) levels.push_back(write.level);
  LevelChange change(file, levels);
  return change.write(writes);
}

void countWritten(const FileLevel& before, std::span<const std::uint8_t> after, ChangeCounts& counts) {
  if (before.state() != RecordState::Present) {
    ++counts.added;
  } else if (const auto old = before.record.bytes(); !std::equal(after.begin(), after.end(), old.begin(), old.end())) {
    ++counts.changed;
  }
}

}  // namespace levels_tool
