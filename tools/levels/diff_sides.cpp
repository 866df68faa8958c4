#include "tools/levels/diff_sides.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <numeric>

#include "tools/levels/file_levels.h"
#include "tools/levels/form/data_or_text.h"
#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_file_name.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/form/text_lines.h"
#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"
#include "tools/levels/text_files.h"
#include "tools/levels/text_source.h"

namespace levels_tool {

namespace {

// Text bytes, and a first line (past comments and empty lines) that starts
// as a level's text or a document does. An empty file is a data file
// without levels.
bool isText(const std::vector<std::uint8_t>& bytes) {
  const bool textBytes = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
    return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
  });
  if (bytes.empty() || !textBytes) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const TextLine& line : textLines(text)) {
    if (line.content.empty() || isComment(line)) continue;
    return opensLevelText(line);
  }
  return true;
}

// A document's levels, or one level's named for it.
std::vector<SideLevel> readTextFile(const std::string& path) {
  const std::string text = readTextSource("diff", path, DOCUMENT_LIMIT);
  if (!isLevelDocument(text)) {
    const std::optional<int> level = levelOfFileName(path);
    if (!level) throw TextRefused({faultText(path, {1, 1, std::string(NO_LEVEL_TEXT)})});
    const LevelReading reading = readLevelText(text);
    if (reading.fault) throw TextRefused({faultText(path, *reading.fault)});
    return {{*level, reading.record, path}};
  }
  const DocumentReading reading = readLevelDocument(text);
  if (!reading.faults.empty()) {
    std::vector<std::string> messages;
    for (const TextFault& fault : reading.faults) messages.push_back(faultText(path, fault));
    throw TextRefused(std::move(messages));
  }
  std::vector<SideLevel> levels;
  for (const DocumentBlock& block : reading.blocks) levels.push_back({block.level, block.record, path});
  return levels;
}

// Every text of a folder, or the one text; a level in two files refused.
std::vector<SideLevel> readTexts(const std::string& path) {
  std::map<int, std::string> fileOf;
  std::vector<SideLevel> levels;
  for (const std::string& file : textFilesOf("diff", path)) {
    for (SideLevel& each : readTextFile(file)) {
      if (const auto [at, fresh] = fileOf.emplace(each.level, file); !fresh) {
        throw Failure("diff: " + at->second + " and " + file + " are both level " + std::to_string(each.level));
      }
      levels.push_back(std::move(each));
    }
  }
  return levels;
}

std::vector<SideLevel> readDataFile(LevelFile& data, std::vector<int> levels) {
  std::vector<SideLevel> found;
  for (const FileLevel& each : readLevels(data, levels)) {
    found.push_back({each.level, each.record, data.path(), each.state() == RecordState::Partial});
  }
  return found;
}

bool byLevel(const SideLevel& a, const SideLevel& b) { return a.level < b.level; }

}  // namespace

const SideLevel* DiffSide::find(int level) const {
  const auto found = std::lower_bound(levels.begin(), levels.end(), SideLevel{level, {}, {}}, byLevel);
  return found != levels.end() && found->level == level ? &*found : nullptr;
}

bool isLevelArgument(std::string_view argument) {
  if (argument.starts_with('-') || argument.starts_with('+')) argument.remove_prefix(1);
  return !argument.empty() && argument.find_first_not_of("0123456789") == std::string_view::npos;
}

DiffSide readDataFileLevel(const std::string& dataFile, int level) {
  LevelFile data(dataFile, LevelFile::Use::Read);
  DiffSide side{dataFile, true, {}};
  const std::vector<FileLevel> found = readLevels(data, std::span(&level, 1));
  data.close();
  const FileLevel& held = found.front();
  if (held.state() != RecordState::Absent) {
    side.levels.push_back({level, held.record, dataFile, held.state() == RecordState::Partial});
  }
  return side;
}

DiffSide readDiffSide(const std::string& path) {
  DiffSide side{path, false, {}};
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    side.levels = readTexts(path);
  } else {
    LevelFile data(path, LevelFile::Use::Read);
    if (isText(data.readBytes(0, SNIFFED_BYTES))) {
      data.close();
      side.levels = readTexts(path);
    } else {
      side.dataFile = true;
      std::vector<int> levels(static_cast<std::size_t>(std::max(0, lastLevelInFile(data.size()) - LOWEST_LEVEL + 1)));
      std::iota(levels.begin(), levels.end(), LOWEST_LEVEL);
      side.levels = readDataFile(data, std::move(levels));
      data.close();
    }
  }
  std::sort(side.levels.begin(), side.levels.end(), byLevel);
  return side;
}

}  // namespace levels_tool
