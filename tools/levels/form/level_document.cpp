#include "tools/levels/form/level_document.h"

#include <map>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

namespace {

// The number after `level` and blanks; a fault when it is no level.
std::optional<TextFault> readLevelLine(const TextLine& line, int& level) {
  std::string_view rest = line.content.substr(LEVEL_WORD.size());
  int column = static_cast<int>(LEVEL_WORD.size()) + 1;
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
    ++column;
  }
  if (rest.empty()) return TextFault{line.number, column, "the level line has no number"};
  if (const std::size_t blank = rest.find_first_of(" \t");
      blank != std::string_view::npos && isTrailingComment(rest.substr(blank))) {
    rest = rest.substr(0, blank);
  }
  const std::optional<int> number = parseLevelNumber(rest);
  if (!number) {
    return TextFault{line.number, column,
                     "'" + std::string(rest) + "' is not a level (a whole number from " + std::to_string(LOWEST_LEVEL) +
                         " to " + std::to_string(HIGHEST_LEVEL) + ")"};
  }
  level = *number;
  return std::nullopt;
}

}  // namespace

std::string levelBlock(int level, const LevelRecord& record) {
  return std::string(LEVEL_WORD) + " " + std::to_string(level) + "\n" + levelText(record);
}

DocumentReading readLevelDocument(std::string_view text) {
  DocumentReading reading;
  const std::vector<TextLine> lines = textLines(text);
  std::map<int, int> firstLine;  // level -> line of its first block
  std::size_t next = 0;
  if (auto found = passOverGap(lines, next)) reading.faults.push_back(*found);
  if (next >= lines.size()) {
    if (reading.faults.empty()) reading.faults.push_back({1, 1, "the document holds no level"});
    return reading;
  }
  while (next < lines.size()) {
    const TextLine& head = lines[next];
    std::optional<TextFault> found;
    DocumentBlock block{0, head.number, {}};
    if (!isLevelLine(head)) {
      found = TextFault{head.number, 1, "a block of the document starts with a line 'level N'"};
    } else {
      found = readLevelLine(head, block.level);
      ++next;
    }
    if (!found) found = readLevelBlock(lines, next, block.record);
    if (!found) {
      if (const auto [at, fresh] = firstLine.emplace(block.level, head.number); !fresh) {
        found = TextFault{head.number, 1,
                          "level " + std::to_string(block.level) + " is already at line " + std::to_string(at->second)};
      }
    }
    if (!found) found = passOverGap(lines, next);
    if (!found && next < lines.size() && !isLevelLine(lines[next])) {
      found = TextFault{lines[next].number, 1, "text follows the last row; a block starts with a line 'level N'"};
    }
    if (found) {
      reading.faults.push_back(*found);
      // On at the next block, so that each block is told of its own fault;
      // a block cut short by the next one's level line is told at that line.
      while (next < lines.size() && (lines[next].number < found->line || lines[next].number == head.number ||
                                     !isLevelLine(lines[next]))) {
        ++next;
      }
      continue;
    }
    reading.blocks.push_back(block);
  }
  return reading;
}

}  // namespace levels_tool
