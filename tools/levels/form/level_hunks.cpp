#include "tools/levels/form/level_hunks.h"

#include <vector>

#include "tools/levels/form/level_document.h"

namespace levels_tool {

namespace {

// A block's `level` line, its flag line and its rows.
constexpr std::size_t BLOCK_LINES = 2 + RECORD_ROWS;

std::string blockOf(int level, const LevelRecord* record, bool goesOn) {
  if (record == nullptr) return "";
  std::string block = levelBlock(level, *record);
  if (goesOn) block += BLOCK_SEPARATOR;
  return block;
}

std::size_t linesOf(const LevelRecord* record, bool goesOn) {
  return record == nullptr ? 0 : BLOCK_LINES + (goesOn ? 1 : 0);
}

}  // namespace

std::string outsideHunks(const OutsideBytes* before, const OutsideBytes* after, const HunkPlace& place) {
  // Each line set against the other side's line at the same offset.
  const auto keyed = [](const OutsideBytes* bytes, std::vector<std::string>& texts) {
    std::vector<KeyedLine> lines;
    if (bytes == nullptr) return lines;
    const std::vector<ByteRun> runs = bytes->lines();
    texts.reserve(runs.size());
    for (const ByteRun& run : runs) texts.push_back(byteLine(run));
    for (std::size_t i = 0; i < runs.size(); ++i) lines.push_back({runs[i].offset, texts[i]});
    return lines;
  };
  std::vector<std::string> beforeTexts;
  std::vector<std::string> afterTexts;
  return keyedHunks(keyed(before, beforeTexts), keyed(after, afterTexts), place);
}

void LevelHunks::level(int level, const LevelRecord* before, bool beforeGoesOn, const LevelRecord* after,
                       bool afterGoesOn) {
  const bool same = before == nullptr ? after == nullptr
                                      : after != nullptr && *before == *after && beforeGoesOn == afterGoesOn;
  if (!same) {
    const std::string old = blockOf(level, before, beforeGoesOn);
    const std::string now = blockOf(level, after, afterGoesOn);
    text_ += keyedHunks(keyedLines(old), keyedLines(now), {beforeLines_, afterLines_, "level " + std::to_string(level)});
  }
  beforeLines_ += linesOf(before, beforeGoesOn);
  afterLines_ += linesOf(after, afterGoesOn);
}

void LevelHunks::outside(const OutsideBytes* before, const OutsideBytes* after) {
  if (before != nullptr && after != nullptr && *before == *after) return;
  text_ += outsideHunks(before, after, {beforeLines_, afterLines_, OUTSIDE_HEADING});
}

}  // namespace levels_tool
