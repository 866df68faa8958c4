#include "tools/levels/level_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "tools/levels/file_levels.h"
#include "tools/levels/form/data_or_text.h"
#include "tools/levels/form/import_plan.h"
#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_file_name.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"
#include "tools/levels/progress_report.h"
#include "tools/levels/standard_output.h"
#include "tools/levels/text_files.h"
#include "tools/levels/text_source.h"

namespace levels_tool {

namespace {

constexpr std::string_view COMMAND = "import";
// A document is read in parts of about this size.
constexpr std::size_t PART = 256 * 1024;

std::size_t levelIndex(int level) { return static_cast<std::size_t>(level - LOWEST_LEVEL); }

// The data file as an import finds it: open for reading, or not there yet.
class DataLook {
 public:
  // Only a missing file leaves data_ empty; after another stat failure LevelFile is still tried,
  // and throws with the reason.
  explicit DataLook(const std::string& file) {
    struct stat named {};
    if (::stat(file.c_str(), &named) != 0 && errno == ENOENT) return;
    data_.emplace(file, LevelFile::Use::Read);
  }
  std::int64_t size() const { return data_ ? data_->size() : 0; }
  // Gives one entry for each level, in the order asked, also when there is no file; plan() matches
  // entries to blocks by index.
  std::vector<FileLevel> read(std::span<const int> levels) const {
    if (data_) return readLevels(*data_, levels);
    std::vector<FileLevel> absent;
    for (int level : levels) absent.push_back({level, {}, 0});
    return absent;
  }
  void close() {
    if (data_) data_->close();
  }

 private:
  std::optional<LevelFile> data_;
};

// Every text of an import, read one after another: the blocks they give,
// their faults, and where each level came from.
class ImportReading {
 public:
  ImportReading(const std::string& file, bool check) : check_(check) {
    if (check) look_.emplace(file);
    origin_.assign(levelIndex(HIGHEST_LEVEL) + 1, Origin{});
  }

  // One file of the operands, unless it was read before.
  void readOnce(const std::string& path) {
    if (!readBefore(path)) readFile(path);
  }

  // The levels of a data file of `size` bytes that no text held.
  std::vector<int> notRead(std::int64_t size) const {
    const auto held = [this](int level) { return origin_[levelIndex(level)].source >= 0; };
    int first = 1;
    for (int level = LOWEST_LEVEL; level < 1; ++level) {
      if (held(level)) first = LOWEST_LEVEL;
    }
    std::vector<int> levels;
    for (int level = first; level <= lastLevelInFile(size); ++level) {
      if (!held(level)) levels.push_back(level);
    }
    return levels;
  }
  // The data file's length as the check found it.
  std::int64_t lookedSize() const { return look_ ? look_->size() : 0; }
  // One text, its level given.
  void readLevelTextOf(const std::string& source, int level) {
    names_.push_back(sourceName(source));
    const std::string text = readTextSource(std::string(COMMAND), source, LEVEL_TEXT_LIMIT);
    refuseDataFile(text);
    readSingle(text, level);
  }

  // The faults, or the writes once every text is read.
  const std::vector<std::string>& faults() const { return faults_; }
  const std::vector<LevelWrite>& writes() const { return writes_; }
  ChangeCounts planned() const { return planned_; }
  // Runs before the faults are looked at, so the plan of the accepted blocks is written even when
  // the import is then refused.
  void finishPlan() {
    writeStandardOutput(plan_);
    plan_.clear();
    if (look_) look_->close();
  }

 private:
  struct Origin {
    int source = -1;  // into names_
    int line = 0;
  };

  void readFile(const std::string& path) {
    names_.push_back(sourceName(path));
    TextSource source(std::string(COMMAND), path);
    std::string text;
    bool more = source.readMore(text, PART, DOCUMENT_LIMIT);
    refuseDataFile(text);
    // Standard input has no name to take a level from: it is a document.
    if (path != "-" && !isLevelDocument(text)) {
      const std::optional<int> level = levelOfFileName(path);
      if (!level) {
        faults_.push_back(faultText(names_.back(), {1, 1, std::string(NO_LEVEL_TEXT)}));
        return;
      }
      while (more && text.size() <= LEVEL_TEXT_LIMIT) more = source.readMore(text, PART, DOCUMENT_LIMIT);
      if (text.size() > LEVEL_TEXT_LIMIT) {
        throw Failure(std::string(COMMAND) + ": " + names_.back() + ": longer than any level's text (more than " +
                      std::to_string(LEVEL_TEXT_LIMIT) + " bytes)");
      }
      readSingle(text, *level);
      return;
    }
    DocumentReader reader;
    // Where the search for a cut goes on once more text came: from the
    // last line feed, as the line after it is not whole yet.
    std::size_t searched = 0;
    for (;;) {
      const std::size_t cut = more ? documentCut(text, searched) : text.size();
      if (cut > 0) {
        // The part with the level line after it, which the next part starts with.
        const std::size_t lookahead = more ? text.find('\n', cut) + 1 - cut : 0;
        reader.read(std::string_view(text).substr(0, cut + lookahead), lookahead);
        take(reader.reading());
        text.erase(0, cut);
      }
      const std::size_t lastFeed = text.rfind('\n');
      searched = lastFeed == std::string::npos ? 0 : lastFeed;
      if (!more) break;
      more = source.readMore(text, PART, DOCUMENT_LIMIT);
    }
    reader.finish();
    take(reader.reading());
  }

  // The same file named twice (by two paths, a link, a folder and a file in
  // it) is one text, read once; a file that cannot be looked at is read,
  // to be told as it fails.
  bool readBefore(const std::string& path) {
    struct stat named {};
    const int looked = path == "-" ? ::fstat(STDIN_FILENO, &named) : ::stat(path.c_str(), &named);
    return looked == 0 && !read_.emplace(named.st_dev, named.st_ino).second;
  }

  // The file last named, by its first bytes.
  void refuseDataFile(std::string_view start) const {
    if (startsAsDataFile(start)) {
      throw Failure(std::string(COMMAND) + ": " + names_.back() +
                    ": a data file, not a text (copy --from copies levels out of one)");
    }
  }

  void readSingle(std::string_view text, int level) {
    const LevelReading reading = readLevelText(text);
    DocumentReading one;
    if (reading.fault) {
      one.faults.push_back(*reading.fault);
    } else {
      one.blocks.push_back({level, 1, reading.record});
    }
    take(one);
  }

  // A part's blocks and faults, from the last source read.
  void take(const DocumentReading& reading) {
    const int source = static_cast<int>(names_.size()) - 1;
    const std::string& name = names_.back();
    for (const TextFault& fault : reading.faults) faults_.push_back(faultText(name, fault));
    std::vector<const DocumentBlock*> taken;
    for (const DocumentBlock& block : reading.blocks) {
      Origin& origin = origin_[levelIndex(block.level)];
      if (origin.source >= 0 && origin.source != source) {
        faults_.push_back(faultText(name, {block.line, 1, "level " + std::to_string(block.level) + " is also in " +
                                                              names_[static_cast<std::size_t>(origin.source)] + ":" +
                                                              std::to_string(origin.line)}));
        continue;
      }
      origin = {source, block.line};
      // Points into `reading`, so it must be used before this call returns.
      taken.push_back(&block);
    }
    if (check_) {
      plan(taken);
    } else {
      for (const DocumentBlock* block : taken) writes_.push_back({block->level, block->record});
    }
  }

  // Called once for each part, so the counts add up over the whole import. A level not wholly
  // present counts as added, one with other bytes as changed, and an equal one only in `levels`.
  void plan(const std::vector<const DocumentBlock*>& blocks) {
    std::vector<int> levels;
    levels.reserve(blocks.size());
    for (const DocumentBlock* block : blocks) levels.push_back(block->level);
    const std::vector<FileLevel> found = look_->read(levels);
    const std::int64_t size = look_->size();
    for (std::size_t i = 0; i < found.size(); ++i) {
      const FileLevel& before = found[i];
      const LevelRecord& after = blocks[i]->record;
      ++planned_.levels;
      if (before.state() != RecordState::Present) {
        ++planned_.added;
      } else if (before.record.bytes() != after.bytes()) {
        ++planned_.changed;
      }
      // The file has to reach the end of the furthest record: with 100 bytes now, a record ending
      // at 178 makes newSize 178, while one ending at 89 leaves it at 100 through the last max
      // below.
      planned_.newSize = std::max(planned_.newSize, recordOffset(before.level) + static_cast<std::int64_t>(RECORD_BYTES));
      plan_ += planLine(before, after, size);
      plan_ += '\n';
    }
    planned_.oldSize = size;
    planned_.newSize = std::max(planned_.newSize, size);
    writeWhenFull(plan_);
  }

  bool check_;
  std::optional<DataLook> look_;
  std::vector<std::string> names_;
  std::set<std::pair<dev_t, ino_t>> read_;  // the files read, by identity
  std::vector<Origin> origin_;  // by level
  std::vector<std::string> faults_;
  std::vector<LevelWrite> writes_;
  ChangeCounts planned_;
  std::string plan_;
};

ChangeCounts finish(const std::string& file, ImportReading& reading, bool check, bool one) {
  if (check) reading.finishPlan();
  if (!reading.faults().empty()) throw TextRefused(reading.faults());
  if (check) return reading.planned();
  LevelFile data(file, LevelFile::Use::Write);
  // front() is there to take: a single text gives either a fault, which has thrown by now, or
  // exactly one block.
  const ChangeCounts counts = one ? writeLevel(data, reading.writes().front()) : writeLevels(data, reading.writes());
  // Closed by hand because the destructor would drop a close error without a word.
  data.close();
  return counts;
}

}  // namespace

ChangeCounts importLevel(const std::string& file, int level, const std::string& source, bool check) {
  ImportReading reading(file, check);
  reading.readLevelTextOf(source, level);
  return finish(file, reading, check, true);
}

TextsImported importTexts(const std::string& file, std::span<const std::string> operands, bool check, bool quiet) {
  ImportReading reading(file, check);
  std::vector<std::string> paths;
  bool folder = false;
  for (const std::string& operand : operands) {
    std::vector<std::string> named = textFilesOf(std::string(COMMAND), operand);
    folder = folder || named.size() != 1 || named.front() != operand;
    paths.insert(paths.end(), named.begin(), named.end());
  }
  ProgressReport progress("reading texts", paths.size(), quiet);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    reading.readOnce(paths[i]);
    progress.advance(i + 1);
  }
  progress.finish();
  TextsImported done{finish(file, reading, check, false), {}};
  if (folder) done.notInTexts = reading.notRead(check ? reading.lookedSize() : done.counts.oldSize);
  return done;
}

}  // namespace levels_tool
