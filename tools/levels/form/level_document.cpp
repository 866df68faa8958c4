#include "tools/levels/form/level_document.h"

#include "tools/levels/form/conflict_markers.h"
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

DocumentReader::DocumentReader() : firstLine_(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1), 0) {}

void DocumentReader::read(std::string_view part, std::size_t lookahead) {
  reading_.blocks.clear();
  reading_.faults.clear();
  const std::vector<TextLine> lines = textLines(part, lines_ + 1);
  const bool first = lines_ == 0;
  // The part's own lines; the one after them only shows where its last
  // block ends.
  const std::size_t end = lookahead > 0 && !lines.empty() ? lines.size() - 1 : lines.size();
  if (end > 0) lines_ = lines[end - 1].number;
  std::size_t next = 0;
  if (first) {
    if (auto found = passOverGap(lines, next)) reading_.faults.push_back(*found);
  }
  while (next < end) {
    const std::size_t headIndex = next;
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
      int& at = firstLine_[static_cast<std::size_t>(block.level - LOWEST_LEVEL)];
      if (at != 0) {
        found = TextFault{head.number, 1, "level " + std::to_string(block.level) + " is already at line " + std::to_string(at)};
      } else {
        at = head.number;
      }
    }
    if (!found) found = passOverGap(lines, next);
    if (!found && next < end && !isLevelLine(lines[next])) {
      found = TextFault{lines[next].number, 1, "text follows the last row; a block starts with a line 'level N'"};
    }
    if (found) {
      if (auto marker = conflictMarkerUpTo(lines, headIndex, found->line)) found = marker;
      reading_.faults.push_back(*found);
      // On at the next block, so that each block is told of its own fault;
      // a block cut short by the next one's level line is told at that line,
      // and that block is read next (the search starts after the head, as
      // the reading may have passed it).
      next = headIndex + 1;
      while (next < end && (lines[next].number < found->line || !isLevelLine(lines[next]))) ++next;
      continue;
    }
    anyLevel_ = true;
    reading_.blocks.push_back(block);
  }
  anyFault_ = anyFault_ || !reading_.faults.empty();
}

void DocumentReader::finish() {
  reading_.blocks.clear();
  reading_.faults.clear();
  if (!anyLevel_ && !anyFault_) reading_.faults.push_back({1, 1, "the document holds no level"});
}

DocumentReading readLevelDocument(std::string_view text) {
  DocumentReader reader;
  reader.read(text);
  DocumentReading reading = reader.reading();
  reader.finish();
  for (const TextFault& fault : reader.reading().faults) reading.faults.push_back(fault);
  return reading;
}

std::size_t documentCut(std::string_view text, std::size_t from) {
  std::size_t at = text.size();
  while (at > 0) {
    // The line feed before a line that starts with `level`.
    const std::size_t head = text.rfind("\nlevel", at - 1);
    if (head == std::string_view::npos || head < from) return 0;
    at = head;
    // Only a level line that is whole: it is the part's lookahead.
    const std::size_t after = head + 1 + LEVEL_WORD.size();
    const std::size_t lineEnd = text.find('\n', head + 1);
    if (lineEnd == std::string_view::npos) continue;
    const char next = text[after];
    if (isBlank(next) || next == '\r' || next == '\n') return head + 1;
  }
  return 0;
}

bool isLevelDocument(std::string_view text) {
  for (const TextLine& line : textLines(text)) {
    if (isComment(line) || line.content.empty()) continue;
    return isLevelLine(line);
  }
  return false;
}

}  // namespace levels_tool
