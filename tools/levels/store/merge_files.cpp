#include "tools/levels/store/merge_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <span>

#include "files/positioned_io.h"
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

  // The bytes of levels first..first+count-1 and the gaps after them,
  // zeros past the end.
  std::vector<std::uint8_t> chunk(int first, int count) const {
    const std::int64_t from = recordOffset(levelOf(first));
    std::vector<std::uint8_t> bytes;
    if (from < size) bytes = file.readBytes(from, at(count) * LEVEL_STRIDE);
    bytes.resize(at(count) * LEVEL_STRIDE, 0);
    return bytes;
  }
  LevelRecord record(int index) const { return file.read(levelOf(index)); }

  void read(ProgressReport& progress, std::uint64_t& done) {
    const std::vector<std::uint8_t> head = file.readBytes(0, HEADER_BYTES);
    std::copy(head.begin(), head.end(), header.begin());
    prints.assign(at(LEVELS), fingerprintOf({}));
    for (int first = 0; first < LEVELS && recordOffset(levelOf(first)) < size; first += CHUNK_LEVELS) {
      const int count = std::min(CHUNK_LEVELS, LEVELS - first);
      const std::vector<std::uint8_t> bytes = chunk(first, count);
      for (int i = 0; i < count; ++i) {
        const auto record = std::span(bytes).subspan(at(i) * LEVEL_STRIDE, LEVEL_STRIDE);
        prints[at(first + i)] = fingerprintOf(record.first(RECORD_BYTES));
        std::copy(record.begin() + RECORD_BYTES, record.end(), gaps.begin() + static_cast<std::ptrdiff_t>(at(first + i) * GAP_BYTES));
      }
      progress.advance(done += static_cast<std::uint64_t>(count));
    }
    if (size > recordsEnd()) tail = file.readBytes(recordsEnd(), static_cast<std::size_t>(size - recordsEnd()));
  }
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
    for (SideFile* side : {&base_, &ours_, &theirs_}) {
      side->read(progress, done);
      done = (side == &base_ ? 1 : side == &ours_ ? 2 : 3) * static_cast<std::uint64_t>(LEVELS);
    }
    outcomes_ = mergeLevels(base_.prints, ours_.prints, theirs_.prints);
    if (request_.cells) mergeCellByCell();
    mergeOtherBytes();
    mergeLength();
    count();
    // The document first, so that ours is never merged without it (one
    // whose merged file then failed stays, ours unchanged).
    if (result_.conflicts()) {
      replaceFile(request_.document, {"merge", "the conflicts", false, std::nullopt},
                  [this](int descriptor) { return writeDocument(descriptor); });
    } else {
      removeOldDocument();
    }
    struct stat oursNow {};
    std::optional<mode_t> mode;
    if (::fstat(ours_.file.descriptor(), &oursNow) == 0) mode = oursNow.st_mode & 0777;
    replaceFile(request_.ours, {"merge", "the merged file", true, mode},
                [&](int descriptor) { return writeMerged(descriptor, progress, done); });
    progress.finish();
    for (SideFile* side : {&base_, &ours_, &theirs_}) side->file.close();
    return result_;
  }

 private:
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

  // The merged byte at an offset outside the levels, and ours's.
  std::uint8_t* otherByte(std::int64_t offset, bool ours) {
    if (offset < static_cast<std::int64_t>(HEADER_BYTES)) return &(ours ? ours_.header : header_)[at(static_cast<int>(offset))];
    if (offset >= recordsEnd()) return &(ours ? ours_.tail : tail_)[static_cast<std::size_t>(offset - recordsEnd())];
    const std::int64_t inRecords = offset - recordOffset(LOWEST_LEVEL);
    const std::int64_t inStride = inRecords % LEVEL_STRIDE;
    if (inStride < static_cast<std::int64_t>(RECORD_BYTES)) return nullptr;
    const std::size_t gap = static_cast<std::size_t>(inRecords / LEVEL_STRIDE) * GAP_BYTES +
                            static_cast<std::size_t>(inStride - static_cast<std::int64_t>(RECORD_BYTES));
    return &(ours ? ours_.gaps : gaps_)[gap];
  }

  // Whether the merge keeps a byte at or past `from` that is not 0.
  bool keepsBytesFrom(std::int64_t from) {
    for (std::int64_t offset = from; offset < static_cast<std::int64_t>(HEADER_BYTES); ++offset) {
      if (*otherByte(offset, false) != 0) return true;
    }
    for (int i = 0; i < LEVELS; ++i) {
      const std::int64_t start = recordOffset(levelOf(i));
      if (start + LEVEL_STRIDE <= from) continue;
      if (!mergedPrint(i).empty) {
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

  std::string writeMerged(int descriptor, ProgressReport& progress, std::uint64_t done) const {
    std::int64_t written = 0;
    const auto put = [&](std::span<const std::uint8_t> bytes) {
      const std::size_t wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - written, 0, static_cast<std::int64_t>(bytes.size())));
      if (wanted == 0) return 0;
      const files::Transfer done = files::writeAt(descriptor, bytes.data(), wanted, static_cast<off_t>(written));
      written += static_cast<std::int64_t>(done.done);
      return done.error;
    };
    if (const int error = put(header_)) return systemText(error);
    for (int first = 0; first < LEVELS && written < length_; first += CHUNK_LEVELS) {
      const int count = std::min(CHUNK_LEVELS, LEVELS - first);
      const std::array<std::vector<std::uint8_t>, 3> sides = {base_.chunk(first, count), ours_.chunk(first, count),
                                                              theirs_.chunk(first, count)};
      std::vector<std::uint8_t> out(at(count) * LEVEL_STRIDE);
      for (int i = 0; i < count; ++i) {
        const int index = first + i;
        const RecordSource source = sourceOf(outcomes_[at(index)]);
        const auto into = out.begin() + static_cast<std::ptrdiff_t>(at(i) * LEVEL_STRIDE);
        if (cells_.contains(index) || source.level < first || source.level >= first + count) {
          const auto bytes = mergedRecord(index).bytes();
          std::copy(bytes.begin(), bytes.end(), into);
        } else {
          const auto& from = sides[static_cast<std::size_t>(source.side)];
          const auto start = from.begin() + static_cast<std::ptrdiff_t>(at(source.level - first) * LEVEL_STRIDE);
          std::copy(start, start + RECORD_BYTES, into);
        }
        std::copy_n(gaps_.begin() + static_cast<std::ptrdiff_t>(at(index) * GAP_BYTES), GAP_BYTES, into + RECORD_BYTES);
      }
      if (const int error = put(out)) return systemText(error);
      progress.advance(done += static_cast<std::uint64_t>(count));
    }
    if (const int error = put(tail_)) return systemText(error);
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
  }

  const MergeRequest& request_;
  SideFile base_, ours_, theirs_;
  std::vector<LevelOutcome> outcomes_;
  std::map<int, LevelRecord> cells_;  // by index: records merged cell by cell
  std::vector<std::uint8_t> header_, gaps_, tail_;
  std::int64_t length_ = 0;
  MergeResult result_;
};

}  // namespace

MergeResult mergeDataFiles(const MergeRequest& request) { return Merge(request).run(); }

}  // namespace levels_tool
