/*
 * Reads what an argument of diff names into a DiffSide, which then answers by level through find
 * and sourceOf. A text is read whole into records_ and held_, while a data file stays open in
 * file_ and is read in windows on demand. Whether file_ is set decides which store the lookups
 * use, so a side is filled in one of the two ways. For texts, from must come before add, which
 * credits a record to the last source named.
 */
#include "tools/levels/diff_sides.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "tools/levels/store/file_levels.h"
#include "tools/levels/form/data_or_text.h"
#include "tools/levels/store/file_outside_bytes.h"
#include "tools/levels/form/level_reader.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/form/text_lines.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/text_files.h"
#include "tools/levels/store/text_source.h"

namespace levels_tool {

namespace {

// A data file's levels are read this many at a time.
constexpr int LEVELS_AT_ONCE = 4096;

// LOWEST_LEVEL is index 0. A level below it wraps round to a huge index, which the size check in
// sourceOf turns away; add makes no such check.
std::size_t indexOf(int level) { return static_cast<std::size_t>(level - LOWEST_LEVEL); }

// Text bytes, and a first line (past comments and empty lines) that starts
// as a level's text or a document does. An empty file is a data file
// without levels.
bool isText(const std::vector<std::uint8_t>& bytes) {
  // Bytes from 0x80 up pass, so UTF-8 in a comment does not make a text a data file.
  const bool textBytes = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
    return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
  });
  if (bytes.empty() || !textBytes) return false;
  LineStream lines;
  lines.add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TextLine line;
  for (bool any = lines.next(line) || lines.last(line); any; any = lines.next(line) || lines.last(line)) {
    if (line.content.empty() || isComment(line)) continue;
    return opensLevelText(line);
  }
  // Each line seen was empty or a comment, and the bytes are text bytes: a text still.
  return true;
}

// The byte lines of a text into the side; byte lines in two files refused.
void addBytes(const std::string& command, const ByteLines& bytes, const std::string& file, DiffSide& side) {
  if (bytes.runs.empty()) return;
  // Further runs from the same file are added to the earlier ones; only a second file is refused.
  if (!side.outside) {
    side.outside.emplace();
    side.outsideSource = file;
  } else if (side.outsideSource != file) {
    throw Failure(command + ": " + side.outsideSource + " and " + file + " both give the bytes outside the records");
  }
  for (const ByteRun& run : bytes.runs) side.outside->set(run.offset, run.bytes);
}

// Every text of a folder, or the one text, into the side; a level in two
// files refused.
void readTexts(const std::string& command, const std::string& path, DiffSide& side) {
  for (const TextFile& file : textFilesOf(command, path)) {
    std::vector<std::string> faults;
    side.from(file.path);
    readTextOfLevels(command, file, std::nullopt, [&](const DocumentReading& found) {
      for (const TextFault& fault : found.faults) faults.push_back(faultText(file.path, fault));
      for (const TextFault& fault : found.bytes.faults) faults.push_back(faultText(file.path, fault));
      // After a first fault nothing more of this text enters the side, but later calls still
      // collect their faults, so that TextRefused can tell them together.
      if (!faults.empty()) return;
      addBytes(command, found.bytes, file.path, side);
      for (const DocumentBlock& block : found.blocks) {
        if (const std::string* other = side.sourceOf(block.level); other != nullptr && *other != file.path) {
          throw Failure(command + ": " + *other + " and " + file.path + " are both level " + std::to_string(block.level));
        }
        side.add(block.level, block.record);
      }
    });
    if (!faults.empty()) throw TextRefused(std::move(faults));
  }
}

}  // namespace

DiffSide::DiffSide(std::string name, bool dataFile) : name(std::move(name)), dataFile(dataFile) {}
// Declaring the destructor keeps the compiler from supplying a move, and the unique_ptr rules out
// a copy; readDiffSide needs the move to return a side by value.
DiffSide::DiffSide(DiffSide&&) noexcept = default;
DiffSide::~DiffSide() = default;

std::optional<SideLevel> DiffSide::find(int level) const {
  if (sourceOf(level) == nullptr) return std::nullopt;
  if (file_) {
    if (level < windowFirst_ || level >= windowFirst_ + static_cast<int>(window_.size())) {
      // The window starts at the level asked for and stops at last_. With last_ at 5000, asking
      // for level 1 reads 1 to 4096, and asking for 4097 reads the remaining 904. A step back
      // before the window reads again, so walking upwards is cheapest.
      std::vector<int> levels(static_cast<std::size_t>(std::min(LEVELS_AT_ONCE, last_ - level + 1)));
      std::iota(levels.begin(), levels.end(), level);
      window_ = readLevels(*file_, levels);
      windowFirst_ = level;
    }
    const FileLevel& read = window_[static_cast<std::size_t>(level - windowFirst_)];
    return SideLevel{level, read.record, sources_.front(), read.state() == RecordState::Partial};
  }
  return SideLevel{level, records_[indexOf(level)], *sourceOf(level)};
}

const std::string* DiffSide::sourceOf(int level) const {
  if (file_) return level >= LOWEST_LEVEL && level <= last_ ? &sources_.front() : nullptr;
  const std::size_t index = indexOf(level);
  // held_ is empty until the first add, so the size check also answers for a text without levels.
  return index < held_.size() && held_[index] >= 0 ? &sources_[static_cast<std::size_t>(held_[index])] : nullptr;
}

void DiffSide::add(int level, const LevelRecord& record) {
  if (held_.empty()) {
    // A text may name any level: room for every one at once.
    records_.resize(indexOf(HIGHEST_LEVEL) + 1);
    held_.resize(indexOf(HIGHEST_LEVEL) + 1, -1);
  }
  records_[indexOf(level)] = record;
  // The newest source is the last in sources_: during a folder's second file its size is 2 and the
  // index stored is 1. Without a call of from, this would store -1, and the level would count as
  // not held.
  held_[indexOf(level)] = static_cast<std::int32_t>(sources_.size()) - 1;
}

void DiffSide::readFrom(std::unique_ptr<LevelFile> file) {
  // Path and size are taken before the move, which leaves `file` null.
  sources_ = {file->path()};
  last_ = lastLevelInFile(file->size());
  file_ = std::move(file);
}

bool isLevelArgument(std::string_view argument) {
  // One sign is dropped: "+3" leaves "3", a level, while "-" leaves nothing and is a path.
  if (argument.starts_with('-') || argument.starts_with('+')) argument.remove_prefix(1);
  return !argument.empty() && argument.find_first_not_of("0123456789") == std::string_view::npos;
}

DiffSide readDiffSide(const std::string& command, const std::string& path, bool dataFile) {
  struct stat status {};
  if (!dataFile && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    DiffSide side{path, false};
    readTexts(command, path, side);
    return side;
  }
  auto data = std::make_unique<LevelFile>(path, LevelFile::Use::Read);
  if (!dataFile && isText(data->readBytes(0, SNIFFED_BYTES))) {
    data->close();
    DiffSide side{path, false};
    readTexts(command, path, side);
    return side;
  }
  DiffSide side{path, true};
  // Read while `data` still owns the file; readFrom below takes it over.
  side.outside = readOutsideBytes(*data);
  side.outsideSource = path;
  side.readFrom(std::move(data));
  return side;
}

}  // namespace levels_tool
