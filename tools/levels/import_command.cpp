#include "tools/levels/import_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/import_plan.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_reader.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/progress_report.h"
#include "tools/levels/store/standard_output.h"
#include "tools/levels/store/text_files.h"
#include "tools/levels/store/text_source.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

std::size_t levelIndex(int level) { return static_cast<std::size_t>(level - LOWEST_LEVEL); }

// The data file as an import finds it: open for reading, or not there yet.
class DataFileIfThere {
 public:
  explicit DataFileIfThere(const std::string& file) {
    struct stat named {};
    if (::stat(file.c_str(), &named) != 0 && errno == ENOENT) return;
    data_.emplace(file, LevelFile::Use::Read);
  }
  std::int64_t size() const { return data_ ? data_->size() : 0; }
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
  ImportReading(std::string command, const std::string& file, bool check)
      : command_(std::move(command)), check_(check) {
    if (check) look_.emplace(file);
    origin_.assign(levelIndex(HIGHEST_LEVEL) + 1, Origin{});
  }

  // One file of the operands, unless it was read before: the same file
  // named twice (by two paths, a link, a folder and a file in it) is one
  // text. A file that cannot be looked at is read, to be told as it fails.
  void readOnce(const TextFile& file) {
    struct stat named {};
    const int looked = file.path == "-" ? ::fstat(STDIN_FILENO, &named) : ::stat(file.path.c_str(), &named);
    if (looked == 0 && !read_.emplace(named.st_dev, named.st_ino).second) return;
    read(file, std::nullopt);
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
  void readLevelTextOf(const std::string& source, int level) { read({source, false}, level); }

  // The faults, or the writes once every text is read.
  const std::vector<std::string>& faults() const { return faults_; }
  const std::vector<LevelWrite>& writes() const { return writes_; }
  ChangeCounts planned() const { return planned_; }
  // The plan, held until every text is read and found sound: a refused
  // import prints none of it.
  void finishPlan() {
    if (look_) look_->close();
    if (faults_.empty()) writeStandardOutput(plan_);
    plan_.clear();
  }

 private:
  struct Origin {
    int source = -1;  // into names_
    int line = 0;
  };

  void read(const TextFile& file, std::optional<int> level) {
    names_.push_back(sourceName(file.path));
    const std::size_t faultsBefore = faults_.size();
    heldLevel_ = false;
    readTextOfLevels(command_, file, level, [this](const DocumentReading& found) { take(found); });
    // The bytes outside the records alone (the text conversion of a file
    // too short for a level) are nothing to import.
    if (!heldLevel_ && faults_.size() == faultsBefore) {
      faults_.push_back(faultText(names_.back(), {1, 1, "the document holds no level"}));
    }
  }

  // A part's blocks and faults, from the last source read.
  void take(const DocumentReading& reading) {
    const int source = static_cast<int>(names_.size()) - 1;
    const std::string& name = names_.back();
    heldLevel_ = heldLevel_ || !reading.blocks.empty();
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
      taken.push_back(&block);
    }
    // A refused import plans nothing: its plan would never be printed.
    if (check_) {
      if (faults_.empty()) plan(taken);
    } else {
      for (const DocumentBlock* block : taken) writes_.push_back({block->level, block->record});
    }
  }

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
      countWritten(before, after.bytes(), planned_);
      planned_.newSize = std::max(planned_.newSize, recordOffset(before.level) + static_cast<std::int64_t>(RECORD_BYTES));
      plan_ += planLine(before, after, size);
      plan_ += '\n';
    }
    planned_.oldSize = size;
    planned_.newSize = std::max(planned_.newSize, size);
  }

  std::string command_;
  bool check_;
  std::optional<DataFileIfThere> look_;
  std::vector<std::string> names_;
  std::set<std::pair<dev_t, ino_t>> read_;  // the files read, by identity
  std::vector<Origin> origin_;  // by level
  std::vector<std::string> faults_;
  bool heldLevel_ = false;  // the text being read gave a level
  std::vector<LevelWrite> writes_;
  ChangeCounts planned_;
  std::string plan_;
};

// Once every text is read: the plan told, where the import only checks,
// or else the levels written.
ChangeCounts planOrWrite(const std::string& file, ImportReading& reading, bool check) {
  if (check) reading.finishPlan();
  if (!reading.faults().empty()) throw TextRefused(reading.faults());
  if (check) return reading.planned();
  LevelFile data(file, LevelFile::Use::Write);
  const ChangeCounts counts = writeLevels(data, reading.writes());
  data.close();
  return counts;
}

}  // namespace

ChangeCounts importLevel(const std::string& command, const std::string& file, int level, const std::string& source,
                         bool check) {
  ImportReading reading(command, file, check);
  reading.readLevelTextOf(source, level);
  return planOrWrite(file, reading, check);
}

TextsImported importTexts(const std::string& command, const std::string& file, std::span<const std::string> operands,
                          bool check, bool quiet) {
  ImportReading reading(command, file, check);
  std::vector<TextFile> texts;
  bool folder = false;
  for (const std::string& operand : operands) {
    std::vector<TextFile> named = textFilesOf(command, operand);
    folder = folder || named.size() != 1 || named.front().path != operand;
    texts.insert(texts.end(), named.begin(), named.end());
  }
  ProgressReport progress("reading texts", texts.size(), quiet);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    reading.readOnce(texts[i]);
    progress.advance(i + 1);
  }
  progress.finish();
  TextsImported done{planOrWrite(file, reading, check), {}};
  if (folder) done.notInTexts = reading.notRead(check ? reading.lookedSize() : done.counts.oldSize);
  return done;
}

void runImport(const CommandLine& line) {
  // `export ... | gravlin-levels import` reads nothing without '-'.
  const bool piped = ::isatty(STDIN_FILENO) == 0;
  expectOperands(line, 1, line.operands.size(),
                 piped ? "no level or text given; to read standard input, give '-'" : "no level or text given");
  const bool check = line.has(CHECK);
  // A first operand that is a number, or looks like one, is a level: its
  // text follows, or comes on standard input.
  const std::string& first = line.operands[1];
  const bool numeric = first != "-" && first.find_first_not_of("+-.0123456789") == std::string::npos;
  if (numeric) {
    expectOperands(line, 1, 2, "");
    const int level = levelOperand(line, first);
    const ChangeCounts counts = importLevel(line.command, line.file, level, line.operands.size() > 2 ? line.operands[2] : "-", check);
    if (!check) tellWritten(line, "imported level " + std::to_string(level) + " into " + line.file, counts);
    return;
  }
  const std::vector<std::string> texts(line.operands.begin() + 1, line.operands.end());
  const TextsImported done = importTexts(line.command, line.file, texts, check, line.has(QUIET));
  if (!done.notInTexts.empty() && !line.has(QUIET)) {
    // A level file taken out of a folder takes nothing out of the data file.
    const bool several = severalLevels(done.notInTexts);
    writeErrorLine(levelsNamed(done.notInTexts) + " of " + line.file + (several ? " are" : " is") +
                       (texts.size() == 1 ? " in no file of " + texts.front() : " in none of the texts") +
                       (several ? " (left as they are)" : " (left as it is)"));
  }
  if (!check) tellWritten(line, "imported " + levelCount(done.counts.levels) + " into " + line.file, done.counts);
}

}  // namespace levels_tool
