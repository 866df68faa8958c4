#include "tools/levels/level_change.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "files/room.h"
#include "tools/levels/ending_signals.h"
#include "tools/levels/file_levels.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

constexpr LevelFile::Held HELD = LevelFile::Held::ByChange;

// Past the old end the file is looked at this much at a time: putting back
// needs no memory that grows with the file, which the writes may have made
// megabytes longer.
constexpr std::size_t LOOK_PAST_PIECE = 64 * 1024;

bool byLevel(const FileLevel& a, const FileLevel& b) { return a.level < b.level; }

}  // namespace

LevelChange::LevelChange(LevelFile& file, std::span<const int> levels) : file_(file) {
  // Each level once and by number, as before() looks them up.
  std::vector<int> held;
  for (const LevelRange& run : neighbourRuns(levels)) {
    const auto from = static_cast<off_t>(recordOffset(run.first));
    const auto to = static_cast<off_t>(recordOffset(run.last)) + static_cast<off_t>(RECORD_BYTES);
    holdRun(from, to - from, run.first);
    for (int level = run.first; level <= run.last; ++level) held.push_back(level);
  }
  file_.measure();
  oldSize_ = static_cast<off_t>(file_.size());
  try {
    before_ = readLevels(file_, held, HELD);
  } catch (...) {
    letGo();
    file_.removeIfCreated();
    throw;
  }
}

void LevelChange::holdRun(off_t offset, off_t length, int level) {
  if (const int error = files::lockRange(file_.descriptor(), offset, length, files::LockKind::Write)) {
    letGo();
    throw Failure(file_.path() + ": cannot lock level " + std::to_string(level) + ": " + systemText(error));
  }
  held_.emplace_back(offset, length);
}

void LevelChange::letGo() {
  for (const auto& [offset, length] : held_) files::unlockRange(file_.descriptor(), offset, length);
  held_.clear();
}

LevelChange::~LevelChange() {
  letGo();
  if (kept_) {
    file_.keepIfCreated();
  } else {
    file_.removeIfCreated();
  }
}

const FileLevel& LevelChange::before(int level) const {
  const auto found = std::lower_bound(before_.begin(), before_.end(), FileLevel{level, {}}, byLevel);
  if (found == before_.end() || found->level != level) {
    throw std::out_of_range("level " + std::to_string(level) + " is not in the change");
  }
  return *found;
}

void LevelChange::write(std::span<const LevelWrite> writes) {
  // Each is held and has its old record kept, before any is written.
  for (const LevelWrite& each : writes) (void)before(each.level);
  // Held over all the writes, not only over each: a signal between two
  // records would otherwise end the program with only some of them written.
  EndingSignalsHeld held;
  std::size_t done = 0;
  try {
    for (; done < writes.size(); ++done) file_.write(writes[done].level, writes[done].record, HELD);
    if (const int sig = held.release()) throw EndedBySignal{sig};
    kept_ = true;
  } catch (const Failure& failure) {
    try {
      putBack(writes, done);
    } catch (const Failure& undo) {
      throw Failure(std::string(failure.what()) + "; putting the file back failed too: " + undo.what());
    }
    throw Failure(std::string(failure.what()) + "; every level is put back as it was");
  } catch (const EndedBySignal&) {
    // Every record up to `done` is written whole; all of them go back.
    if (!writes.empty()) putBack(writes, std::min(done, writes.size() - 1));
    throw;
  } catch (const std::bad_alloc&) {
    // In the room the shortage gave back.
    if (!writes.empty()) putBack(writes, std::min(done, writes.size() - 1));
    throw;
  }
}

void LevelChange::putBack(std::span<const LevelWrite> writes, std::size_t last) {
  // The old length first, which frees what the writes added; then the bytes
  // the records had in the file, in reverse order, so that a level written
  // twice ends as it was. They need no room the file does not have, so a
  // full disk cannot stop them. A signal that comes meanwhile waits: the
  // file is put back first.
  const EndingSignalsHeld held;
  cutBack(writes.first(last + 1));
  for (std::size_t i = last + 1; i-- > 0;) {
    const FileLevel& old = before(writes[i].level);
    if (old.bytesInFile == 0) continue;
    const auto bytes = old.record.bytes();
    const files::Transfer written = files::writeAt(file_.descriptor(), bytes.data(),
                                                   static_cast<std::size_t>(old.bytesInFile),
                                                   static_cast<off_t>(recordOffset(old.level)));
    if (written.error != 0) {
      throw Failure(file_.path() + ": cannot write level " + std::to_string(old.level) + ": " +
                    systemText(written.error));
    }
  }
}

void LevelChange::cutToOldSize() {
  if (const int error = files::cutTo(file_.descriptor(), oldSize_); error != 0) {
    throw Failure(file_.path() + ": cannot cut back to " + std::to_string(oldSize_) + " bytes: " + systemText(error));
  }
}

bool LevelChange::onlyWrittenPastOldEnd(std::span<const LevelWrite> written, off_t fileEnd) const {
  // On the stack: after a shortage, the room kept for the way out is small.
  std::array<std::uint8_t, LOOK_PAST_PIECE> piece;
  for (off_t from = oldSize_; from < fileEnd; from += static_cast<off_t>(piece.size())) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece.size()), fileEnd - from));
    const files::Transfer read = files::readAt(file_.descriptor(), piece.data(), wanted, from);
    if (read.error != 0) throw Failure(file_.path() + ": cannot read: " + systemText(read.error));
    const auto length = static_cast<off_t>(read.done);
    for (const LevelWrite& write : written) {
      const auto start = static_cast<off_t>(recordOffset(write.level));
      const off_t first = std::clamp<off_t>(start - from, 0, length);
      const off_t last = std::clamp<off_t>(start + static_cast<off_t>(RECORD_BYTES) - from, 0, length);
      std::fill(piece.begin() + first, piece.begin() + last, 0);
    }
    // Anything else there is another program's.
    if (!std::all_of(piece.begin(), piece.begin() + length, [](std::uint8_t byte) { return byte == 0; })) return false;
    if (read.done < wanted) break;  // the file ends sooner
  }
  return true;
}

void LevelChange::cutBack(std::span<const LevelWrite> written) {
  const int descriptor = file_.descriptor();
  struct stat now {};
  if (::fstat(descriptor, &now) != 0) throw Failure(file_.path() + ": cannot read: " + systemText(errno));
  const off_t end = oldSize_;
  // Past the old end, held against the others for the rest of the change,
  // but only if nobody is writing there now: a wait here while holding
  // these records could wait for ever.
  const off_t beyond = std::numeric_limits<off_t>::max() - end;
  const bool held = files::lockRangeIfFree(descriptor, end, beyond, files::LockKind::Write) == 0;
  if (held) held_.emplace_back(end, beyond);
  if (held && onlyWrittenPastOldEnd(written, now.st_size)) {
    cutToOldSize();
    return;
  }
  // Past the file's present end they read as zeros already.
  static constexpr std::array<std::uint8_t, RECORD_BYTES> ZEROS{};
  for (const LevelWrite& write : written) {
    const auto start = static_cast<off_t>(recordOffset(write.level));
    const auto offset = std::max<off_t>(start, end);
    const auto recordEnd = std::min<off_t>(start + static_cast<off_t>(RECORD_BYTES), now.st_size);
    if (offset >= recordEnd) continue;
    const files::Transfer cleared =
        files::writeAt(descriptor, ZEROS.data(), static_cast<std::size_t>(recordEnd - offset), offset);
    if (cleared.error != 0) {
      throw Failure(file_.path() + ": cannot write level " + std::to_string(write.level) + ": " +
                    systemText(cleared.error));
    }
  }
}

void writeLevels(LevelFile& file, std::span<const LevelWrite> writes) {
  std::vector<int> levels;
  levels.reserve(writes.size());
  for (const LevelWrite& write : writes) levels.push_back(write.level);
  LevelChange change(file, levels);
  change.write(writes);
}

}  // namespace levels_tool
