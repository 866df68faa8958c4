#include "tools/levels/store/merge_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <span>

#include "files/durable.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "tools/levels/form/conflict_document.h"
#include "tools/levels/form/level_merge.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/outside_bytes.h"
#include "tools/levels/form/record_fingerprint.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/form/three_way.h"
#include "tools/levels/store/file_replacement.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/progress_report.h"

namespace levels_tool {

namespace {

constexpr int LEVELS = HIGHEST_LEVEL - LOWEST_LEVEL + 1;
constexpr std::size_t HEADER_BYTES = HEAD_BYTES;
// The bytes of levels read and written at once.
constexpr int CHUNK_LEVELS = 4096;

std::size_t at(int index) { return static_cast<std::size_t>(index); }
int levelOf(int index) { return index + LOWEST_LEVEL; }
std::int64_t recordsEnd() { return TAIL_START; }

// A side as the merge holds it: a fingerprint a level, and the bytes
// outside the levels.
struct SideFile {
  SideFile(const std::string& path) : file(path, LevelFile::Use::Read), size(file.size()) {}

  LevelFile file;
  std::int64_t size;
  std::vector<Fingerprint> prints;
  std::vector<std::uint8_t> header = std::vector<std::uint8_t>(HEADER_BYTES, 0);
  std::vector<std::uint8_t> gaps = std::vector<std::uint8_t>(GAP_BYTES * LEVELS, 0);
  std::vector<std::uint8_t> tail;

  // The bytes of levels first..first+count-1 and the gaps after them into
  // a buffer kept from chunk to chunk, zeros past the end.
  void chunk(int first, int count, std::vector<std::uint8_t>& into) const {
    into.resize(at(count) * LEVEL_STRIDE);
    const std::int64_t from = recordOffset(levelOf(first));
    const std::size_t read = from < size ? file.readInto(from, into) : 0;
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(read), into.end(), 0);
  }
  LevelRecord record(int index) const { return file.read(levelOf(index)); }
};

std::string_view noteOf(const LevelOutcome& outcome, int index) {
  switch (outcome.conflict) {
    case ConflictKind::Changed:
      return outcome.base == index ? "" : "a level one side moved here, changed on both sides";
    case ConflictKind::Moved:
      return "one side moved or dropped this level, the other changed it: its place is not sure";
    case ConflictKind::Reordered:
      return "levels moved on both sides, or moved where no place is sure: the merged file holds ours's";
    case ConflictKind::Length:
      return "past where the lengths of the two sides disagree: the merged file holds ours's";
    case ConflictKind::None:
      break;
  }
  return "";
}

class Merge {
 public:
  explicit Merge(const MergeRequest& request)
      : request_(request), base_(request.base), ours_(request.ours), theirs_(request.theirs) {}

  MergeResult run() {
    // Each level read on three sides and written once.
    ProgressReport progress("merging levels", 4 * static_cast<std::uint64_t>(LEVELS), request_.quiet);
    std::uint64_t done = 0;
    struct stat oursNow {};
    std::optional<mode_t> mode;
    if (::fstat(ours_.file.descriptor(), &oursNow) == 0) mode = oursNow.st_mode & 0777;
    // A failure of the merge itself is told as it is, not as one of
    // writing the merged file.
    std::exception_ptr failed;
    try {
      replaceFile(request_.ours, {"merge", "the merged file", true, mode}, [&](int descriptor) -> std::string {
        try {
          return mergeInto(descriptor, progress, done);
        } catch (const Failure&) {
          failed = std::current_exception();
          return "-";
        }
      });
    } catch (const Failure&) {
      if (failed) std::rethrow_exception(failed);
      throw;
    }
    progress.finish();
    for (SideFile* side : {&base_, &ours_, &theirs_}) side->file.close();
    return result_;
  }

 private:
  // The three sides read together, a chunk at a time: a record of ours or
  // theirs that is the base's at its place takes the base's fingerprint,
  // so that most records are only compared, not hashed.
  void readSides(ProgressReport& progress, std::uint64_t& done) {
    const std::array<SideFile*, 3> sides{&base_, &ours_, &theirs_};
    const Fingerprint none = fingerprintOf({});
    std::int64_t longest = 0;
    for (SideFile* side : sides) {
      side->file.readInto(0, side->header);
      side->prints.assign(at(LEVELS), none);
      longest = std::max(longest, side->size);
    }
    for (int first = 0; first < LEVELS && recordOffset(levelOf(first)) < longest; first += CHUNK_LEVELS) {
      const int count = std::min(CHUNK_LEVELS, LEVELS - first);
      for (std::size_t s = 0; s < sides.size(); ++s) sides[s]->chunk(first, count, buffers_[s]);
      for (int i = 0; i < count; ++i) {
        const std::size_t from = at(i) * LEVEL_STRIDE;
        const std::uint8_t* baseRecord = buffers_[0].data() + from;
        const Fingerprint basePrint = fingerprintOf({baseRecord, RECORD_BYTES});
        for (std::size_t s = 0; s < sides.size(); ++s) {
          const std::uint8_t* record = buffers_[s].data() + from;
          const bool asBase = s == 0 || std::memcmp(record, baseRecord, RECORD_BYTES) == 0;
          sides[s]->prints[at(first + i)] = asBase ? basePrint : fingerprintOf({record, RECORD_BYTES});
          std::copy_n(record + RECORD_BYTES, GAP_BYTES, sides[s]->gaps.begin() + static_cast<std::ptrdiff_t>(at(first + i) * GAP_BYTES));
        }
      }
      progress.advance(done += 3 * static_cast<std::uint64_t>(count));
    }
    done = 3 * static_cast<std::uint64_t>(LEVELS);
    for (SideFile* side : sides) {
      if (side->size > recordsEnd()) side->tail = side->file.readBytes(recordsEnd(), static_cast<std::size_t>(side->size - recordsEnd()));
    }
  }

  const SideFile& sideOf(Side side) const { return side == Side::Base ? base_ : side == Side::Ours ? ours_ : theirs_; }

  // The merged record of a level, as far as the plan and the cells say.
  LevelRecord mergedRecord(int index) const {
    if (const auto found = cells_.find(index); found != cells_.end()) return found->second;
    const RecordSource source = sourceOf(outcomes_[at(index)]);
    return sideOf(source.side).record(source.level);
  }
  Fingerprint mergedPrint(int index) const {
    if (const auto found = cells_.find(index); found != cells_.end()) return fingerprintOf(found->second.bytes());
    const RecordSource source = sourceOf(outcomes_[at(index)]);
    return sideOf(source.side).prints[at(source.level)];
  }

  void mergeCellByCell() {
    for (std::size_t i = 0; i < outcomes_.size(); ++i) {
      LevelOutcome& outcome = outcomes_[i];
      if (outcome.conflict != ConflictKind::Changed) continue;
      const CellMerge merge =
          mergeCells(base_.record(outcome.base), ours_.record(outcome.ours), theirs_.record(outcome.theirs));
      cells_[static_cast<int>(i)] = merge.merged;
      if (!merge.flagConflict) {
        outcome.taken = Taken::Both;
        outcome.conflict = ConflictKind::None;
      }
    }
  }

  void mergeOtherBytes() {
    header_.resize(HEADER_BYTES);
    mergeByteArea(base_.header, ours_.header, theirs_.header, header_, 0, result_.byteConflicts);
    gaps_.resize(ours_.gaps.size());
    for (int i = 0; i < LEVELS; ++i) {
      const auto gap = [i](const std::vector<std::uint8_t>& all) { return std::span(all).subspan(at(i) * GAP_BYTES, GAP_BYTES); };
      mergeByteArea(gap(base_.gaps), gap(ours_.gaps), gap(theirs_.gaps), std::span(gaps_).subspan(at(i) * GAP_BYTES, GAP_BYTES),
                    recordOffset(levelOf(i)) + static_cast<std::int64_t>(RECORD_BYTES), result_.byteConflicts);
    }
    const std::size_t tail = std::max({base_.tail.size(), ours_.tail.size(), theirs_.tail.size()});
    for (SideFile* side : {&base_, &ours_, &theirs_}) side->tail.resize(tail, 0);
    tail_.resize(tail);
    mergeByteArea(base_.tail, ours_.tail, theirs_.tail, tail_, recordsEnd(), result_.byteConflicts);
  }

  // A byte at an offset outside the levels among the other bytes given (a
  // side's, or the merge's); nullptr inside a record.
  static std::uint8_t* otherByteIn(std::int64_t offset, std::vector<std::uint8_t>& header, std::vector<std::uint8_t>& gaps,
                                   std::vector<std::uint8_t>& tail) {
    if (offset < static_cast<std::int64_t>(HEADER_BYTES)) return &header[at(static_cast<int>(offset))];
    if (offset >= recordsEnd()) return &tail[static_cast<std::size_t>(offset - recordsEnd())];
    const std::int64_t inRecords = offset - recordOffset(LOWEST_LEVEL);
    const std::int64_t inStride = inRecords % LEVEL_STRIDE;
    if (inStride < static_cast<std::int64_t>(RECORD_BYTES)) return nullptr;
    const std::size_t gap = static_cast<std::size_t>(inRecords / LEVEL_STRIDE) * GAP_BYTES +
                            static_cast<std::size_t>(inStride - static_cast<std::int64_t>(RECORD_BYTES));
    return &gaps[gap];
  }
  // The merged byte at an offset outside the levels, and ours's.
  std::uint8_t* otherByte(std::int64_t offset, bool ours) {
    return ours ? otherByteIn(offset, ours_.header, ours_.gaps, ours_.tail) : otherByteIn(offset, header_, gaps_, tail_);
  }

  // An inner merge's result serves only as the base of an outer one: what
  // both sides changed differently takes the base's version, levels and
  // bytes alike, so that the outer merge sees each side's change of it; a
  // length both changed stays ours's.
  void settleForBase() {
    for (std::size_t i = 0; i < outcomes_.size(); ++i) {
      LevelOutcome& outcome = outcomes_[i];
      if (outcome.taken != Taken::Conflict) continue;
      outcome.taken = Taken::Base;
      outcome.conflict = ConflictKind::None;
      cells_.erase(static_cast<int>(i));
    }
    for (const ByteConflict& conflict : result_.byteConflicts) {
      for (std::int64_t offset = conflict.offset; offset < conflict.offset + conflict.length; ++offset) {
        std::uint8_t* merged = otherByte(offset, false);
        if (merged != nullptr) *merged = *otherByteIn(offset, base_.header, base_.gaps, base_.tail);
      }
    }
    result_.byteConflicts.clear();
    result_.lengthConflict = false;
  }

  // Whether the merge keeps a byte at or past `from` that is not 0.
  bool keepsBytesFrom(std::int64_t from) {
    for (std::int64_t offset = from; offset < static_cast<std::int64_t>(HEADER_BYTES); ++offset) {
      if (*otherByte(offset, false) != 0) return true;
    }
    for (int i = 0; i < LEVELS; ++i) {
      const std::int64_t start = recordOffset(levelOf(i));
      if (start + LEVEL_STRIDE <= from) continue;
      if (!mergedPrint(i).empty()) {
        if (start >= from) return true;
        const auto bytes = mergedRecord(i).bytes();
        if (std::any_of(bytes.begin() + (from - start), bytes.end(), [](std::uint8_t b) { return b != 0; })) return true;
      }
      for (std::size_t g = 0; g < GAP_BYTES; ++g) {
        const std::int64_t offset = start + static_cast<std::int64_t>(RECORD_BYTES + g);
        if (offset >= from && gaps_[at(i) * GAP_BYTES + g] != 0) return true;
      }
    }
    return std::any_of(tail_.begin() + std::clamp<std::int64_t>(from - recordsEnd(), 0, static_cast<std::int64_t>(tail_.size())),
                       tail_.end(), [](std::uint8_t b) { return b != 0; });
  }

  void mergeLength() {
    const LengthMerge length = mergeLengths(base_.size, ours_.size, theirs_.size);
    length_ = length.length;
    result_.lengthConflict = length.conflict || keepsBytesFrom(length_);
    if (!result_.lengthConflict) return;
    // Ours's length, and from where the sides' lengths part, ours's bytes
    // and levels, each that differs from the merge's a conflict.
    length_ = ours_.size;
    const std::int64_t from = std::min(ours_.size, theirs_.size);
    for (int i = 0; i < LEVELS; ++i) {
      if (recordOffset(levelOf(i)) + static_cast<std::int64_t>(RECORD_BYTES) <= from) continue;
      if (mergedPrint(i) == ours_.prints[at(i)] && outcomes_[at(i)].conflict == ConflictKind::None) continue;
      cells_.erase(i);
      outcomes_[at(i)] = {Taken::Conflict, ConflictKind::Length, i, i, i};
    }
    std::vector<ByteConflict> kept;
    for (const ByteConflict& conflict : result_.byteConflicts) {
      if (conflict.offset + conflict.length <= from) kept.push_back(conflict);
    }
    const std::int64_t end = std::max({base_.size, ours_.size, theirs_.size, recordsEnd()});
    std::optional<ByteConflict> run;
    for (std::int64_t offset = from; offset < end; ++offset) {
      std::uint8_t* merged = otherByte(offset, false);
      const bool differs = merged != nullptr && *merged != *otherByte(offset, true);
      if (merged != nullptr) *merged = *otherByte(offset, true);
      if (differs && run && run->offset + run->length == offset) {
        ++run->length;
      } else if (differs) {
        if (run) kept.push_back(*run);
        run = ByteConflict{offset, 1};
      }
    }
    if (run) kept.push_back(*run);
    result_.byteConflicts = std::move(kept);
  }

  void count() {
    ChangeCounts& counts = result_.counts;
    counts.oldSize = ours_.size;
    counts.newSize = length_;
    for (int i = 0; i < LEVELS; ++i) {
      const int level = levelOf(i);
      if (outcomes_[at(i)].taken == Taken::Conflict) result_.conflictLevels.push_back(level);
      if (recordOffset(level) >= length_) continue;
      const bool wasWhole = recordBytesInFile(level, ours_.size) == static_cast<int>(RECORD_BYTES);
      if (!wasWhole && recordBytesInFile(level, length_) == static_cast<int>(RECORD_BYTES)) {
        ++counts.added;
      } else if (!(mergedPrint(i) == ours_.prints[at(i)])) {
        ++counts.changed;
      }
    }
    counts.levels = counts.changed + counts.added;
  }

  // Where a level's record comes from; a base's level ours holds as it is
  // at its place is ours's, so that the base is read again only where it
  // differs.
  RecordSource chunkSource(int index) const {
    const RecordSource source = sourceOf(outcomes_[at(index)]);
    if (source.side == Side::Base && source.level == index && base_.prints[at(index)] == ours_.prints[at(index)]) {
      return {Side::Ours, index};
    }
    return source;
  }

  // ours's first `length` bytes into the new file, copied by the kernel
  // where the file system can, a chunk at a time under a read lock as every
  // read of a side; read as a side is and written where it cannot. 0 or the
  // error number of a write; a failed read throws Failure.
  int copyOurs(int descriptor, std::int64_t length) {
    const int from = ours_.file.descriptor();
    const std::int64_t step = static_cast<std::int64_t>(CHUNK_LEVELS * LEVEL_STRIDE);
    bool inKernel = true;
    for (std::int64_t start = 0; start < length; start += step) {
      const std::int64_t count = std::min(step, length - start);
      if (const int error = files::lockRange(from, start, count, files::LockKind::Read)) return error;
      loff_t in = start, out = start;
      while (inKernel && in < start + count) {
        const ssize_t copied = ::copy_file_range(from, &in, descriptor, &out, static_cast<std::size_t>(start + count - in), 0);
        if (copied > 0 || (copied < 0 && errno == EINTR)) continue;
        // Not between these files here, or ours shorter than it was: the
        // rest as any other read, which counts bytes past the end as 0.
        if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
          const int error = errno;
          files::unlockRange(from, start, count);
          return error;
        }
        inKernel = false;
      }
      if (in < start + count) {
        std::vector<std::uint8_t>& bytes = buffers_[static_cast<std::size_t>(Side::Ours)];
        bytes.resize(static_cast<std::size_t>(start + count - in));
        std::size_t read = 0;
        try {
          read = ours_.file.readInto(in, bytes, LevelFile::Held::AlreadyByCaller);
        } catch (const Failure&) {
          files::unlockRange(from, start, count);
          throw;
        }
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(read), bytes.end(), 0);
        const files::Transfer written = files::writeAt(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(in));
        if (written.error != 0) {
          files::unlockRange(from, start, count);
          return written.error;
        }
      }
      files::unlockRange(from, start, count);
    }
    return 0;
  }

  // Whether the merged file's bytes of a level and its gap may differ from
  // ours's as copied: taken from elsewhere, or past what was copied.
  bool rewritten(int index, std::int64_t copied) const {
    const std::int64_t start = recordOffset(levelOf(index));
    if (start >= length_) return false;
    if (start + LEVEL_STRIDE > copied || cells_.contains(index)) return true;
    const RecordSource source = chunkSource(index);
    if (source.side != Side::Ours || source.level != index) return true;
    const auto gap = static_cast<std::ptrdiff_t>(at(index) * GAP_BYTES);
    return !std::equal(gaps_.begin() + gap, gaps_.begin() + gap + static_cast<std::ptrdiff_t>(GAP_BYTES),
                       ours_.gaps.begin() + gap);
  }

  // The merged file is mostly ours: ours is copied first and its way to
  // the disk begun, so that the disk works while the levels are compared.
  // Then the document of conflicts is replaced, before the merged file, so
  // that ours is never merged without it (one whose merged file then
  // failed stays, ours unchanged); and what the merge took elsewhere is
  // written over ours's bytes.
  std::string mergeInto(int descriptor, ProgressReport& progress, std::uint64_t& done) {
    if (const int error = copyOurs(descriptor, ours_.size)) return systemText(error);
    // Only a hint: what fails to reach the disk fails the sync after.
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    readSides(progress, done);
    outcomes_ = mergeLevels(base_.prints, ours_.prints, theirs_.prints);
    if (request_.cells) mergeCellByCell();
    mergeOtherBytes();
    mergeLength();
    if (request_.inner) settleForBase();
    count();
    if (request_.inner) {
      // Its document would only be removed by the outer merge again.
    } else if (result_.conflicts()) {
      replaceFile(request_.document, {"merge", "the conflicts", false, std::nullopt},
                  [this](int document) { return writeDocument(document); });
    } else {
      removeOldDocument();
    }
    return writeMerged(descriptor, progress, done);
  }

  // What the merge took elsewhere written over ours's bytes, and the file
  // cut to the merged length.
  std::string writeMerged(int descriptor, ProgressReport& progress, std::uint64_t done) {
    const std::int64_t copied = ours_.size;
    const auto put = [&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
      const std::size_t wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - offset, 0, static_cast<std::int64_t>(bytes.size())));
      return wanted == 0 ? 0 : files::writeAt(descriptor, bytes.data(), wanted, static_cast<off_t>(offset)).error;
    };
    if (const int error = put(0, header_)) return systemText(error);
    std::vector<std::uint8_t> out;
    for (int first = 0; first < LEVELS && recordOffset(levelOf(first)) < length_; first += CHUNK_LEVELS) {
      const int count = std::min(CHUNK_LEVELS, LEVELS - first);
      // Only the sides a rewritten level of the chunk is taken from are
      // read again.
      std::array<bool, 3> wanted{};
      for (int index = first; index < first + count; ++index) {
        if (rewritten(index, copied)) wanted[static_cast<std::size_t>(chunkSource(index).side)] = true;
      }
      for (const Side side : {Side::Base, Side::Ours, Side::Theirs}) {
        if (wanted[static_cast<std::size_t>(side)]) sideOf(side).chunk(first, count, buffers_[static_cast<std::size_t>(side)]);
      }
      for (int index = first; index < first + count;) {
        if (!rewritten(index, copied)) {
          ++index;
          continue;
        }
        // A run of rewritten levels, one write.
        const int runStart = index;
        out.clear();
        for (; index < first + count && rewritten(index, copied); ++index) {
          const RecordSource source = chunkSource(index);
          if (cells_.contains(index) || source.level < first || source.level >= first + count) {
            const auto bytes = mergedRecord(index).bytes();
            out.insert(out.end(), bytes.begin(), bytes.end());
          } else {
            const auto& from = buffers_[static_cast<std::size_t>(source.side)];
            const auto start = from.begin() + static_cast<std::ptrdiff_t>(at(source.level - first) * LEVEL_STRIDE);
            out.insert(out.end(), start, start + RECORD_BYTES);
          }
          const auto gap = gaps_.begin() + static_cast<std::ptrdiff_t>(at(index) * GAP_BYTES);
          out.insert(out.end(), gap, gap + GAP_BYTES);
        }
        if (const int error = put(recordOffset(levelOf(runStart)), out)) return systemText(error);
      }
      progress.advance(done += static_cast<std::uint64_t>(count));
    }
    if (const int error = put(recordsEnd(), tail_)) return systemText(error);
    if (length_ < copied && ::ftruncate(descriptor, static_cast<off_t>(length_)) != 0) return systemText(errno);
    return "";
  }

  std::string writeDocument(int descriptor) const {
    std::string text = conflictDocumentHead(request_.name, request_.document);
    std::int64_t written = 0;
    const auto flush = [&](bool always) {
      if (!always && text.size() < 256 * 1024) return 0;
      const files::Transfer done = files::writeAt(descriptor, text.data(), text.size(), static_cast<off_t>(written));
      written += static_cast<std::int64_t>(done.done);
      text.clear();
      return done.error;
    };
    for (int i = 0; i < LEVELS; ++i) {
      const LevelOutcome& outcome = outcomes_[at(i)];
      if (outcome.taken != Taken::Conflict) continue;
      LevelRecord ours = ours_.record(outcome.ours);
      LevelRecord theirs = theirs_.record(outcome.theirs);
      std::string_view note = noteOf(outcome, i);
      if (const auto found = cells_.find(i); found != cells_.end()) {
        // Cells merged; only the flags are left to choose.
        ours = found->second;
        theirs.bitmap = found->second.bitmap;
        note = "merged cell by cell; the flags differ";
      }
      text += "\n" + conflictBlock(levelOf(i), note, ours, base_.record(outcome.base), theirs);
      if (const int error = flush(false)) return systemText(error);
    }
    for (const ByteConflict& conflict : result_.byteConflicts) {
      const auto bytesOf = [&](const SideFile& side) {
        std::vector<std::uint8_t> bytes = side.file.readBytes(conflict.offset, static_cast<std::size_t>(conflict.length));
        bytes.resize(static_cast<std::size_t>(conflict.length), 0);
        return bytes;
      };
      text += "\n" + byteConflictLines(conflict.offset, bytesOf(ours_), bytesOf(base_), bytesOf(theirs_));
      if (const int error = flush(false)) return systemText(error);
    }
    if (result_.lengthConflict) text += "\n" + lengthConflictLine(ours_.size, base_.size, theirs_.size);
    if (const int error = flush(true)) return systemText(error);
    return "";
  }

  // Only a regular file that a merge wrote: its first line says so.
  void removeOldDocument() const {
    struct stat named {};
    if (::lstat(request_.document.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    std::ifstream in(request_.document, std::ios::binary);
    std::string first(CONFLICT_DOCUMENT_START.size(), '\0');
    if (!in.read(first.data(), static_cast<std::streamsize>(first.size())) || first != CONFLICT_DOCUMENT_START) return;
    if (::unlink(request_.document.c_str()) != 0 && errno != ENOENT) {
      throw Failure("merge: " + request_.document + ": cannot remove: " + systemText(errno));
    }
    // Gone on disk before ours is merged, so that a power cut never leaves
    // the merged file beside a document of an older merge.
    if (const int error = files::syncFolder(files::folderOf(request_.document)); error != 0) {
      throw Failure("merge: " + request_.document + ": cannot remove: " + systemText(error));
    }
  }

  const MergeRequest& request_;
  SideFile base_, ours_, theirs_;
  std::vector<LevelOutcome> outcomes_;
  std::map<int, LevelRecord> cells_;  // by index: records merged cell by cell
  std::vector<std::uint8_t> header_, gaps_, tail_;
  std::int64_t length_ = 0;
  MergeResult result_;
  std::array<std::vector<std::uint8_t>, 3> buffers_;  // a chunk of each side, by Side
};

}  // namespace

MergeResult mergeDataFiles(const MergeRequest& request) { return Merge(request).run(); }

}  // namespace levels_tool
