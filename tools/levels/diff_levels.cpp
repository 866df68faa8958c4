/*
 * Pairs the levels of two sides and turns the pairs that differ into text, a block of a unified
 * diff or a line of --stat. diffLevels and diffTwoLevels gather that text in one string, which
 * goes out through writeWhenFull as it grows and through writeStandardOutput at the end.
 * differingPairs makes the same walk over the levels as diffLevels but keeps the pairs instead of
 * writing them.
 */
#include "tools/levels/diff_levels.h"

#include <algorithm>
#include <optional>
#include <string>

#include "tools/levels/form/changed_cells.h"
#include "tools/levels/form/level_hunks.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/unified_diff.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

// Whether the level is compared: two data files compare every level either
// holds; where a side is a text, the levels the texts hold.
bool compared(int level, const DiffSide& before, const DiffSide& after) {
  for (const DiffSide* side : {&before, &after}) {
    // A data file beside a text does not count: with levels 1 to 50 in the data file and only
    // level 3 in the text, level 3 alone is compared, and the other 49 are not shown as removed.
    const bool counts = (before.dataFile && after.dataFile) || !side->dataFile;
    if (counts && side->sourceOf(level) != nullptr) return true;
  }
  return false;
}

// A held level is named by the file that gave it, which for a folder is the text inside it; an
// absent one by the side's own name. Level 3 absent from a.bin gives "--- a.bin", a tab and "level
// 3 (absent)".
std::string header(char mark, const DiffSide& side, const std::optional<SideLevel>& held, int level) {
  const std::string name(held ? held->source : side.name);
  const char* state = !held ? " (absent)" : held->partial ? " (partial)" : "";
  return std::string(3, mark) + " " + name + "\tlevel " + std::to_string(level) + state + "\n";
}

std::string label(const LevelPair& pair) {
  if (pair.beforeLevel == pair.afterLevel) return "level " + std::to_string(pair.beforeLevel);
  return "levels " + std::to_string(pair.beforeLevel) + " and " + std::to_string(pair.afterLevel);
}

// Expects a pair that differs, so at most one side is absent. For `diff 3 7` with level 7 absent
// the line reads "levels 3 and 7: level 7 absent from" and the side's name.
std::string statLine(const LevelPair& pair, const DiffSide& before, const DiffSide& after) {
  const std::string name = label(pair) + ": ";
  // Of two levels, which one.
  const auto absent = [&pair, &name](int level, const DiffSide& side) {
    const std::string which = pair.beforeLevel == pair.afterLevel ? "" : "level " + std::to_string(level) + " ";
    return name + which + "absent from " + side.name + "\n";
  };
  if (!pair.before) return absent(pair.beforeLevel, before);
  if (!pair.after) return absent(pair.afterLevel, after);
  const int cells = cellsChanged(pair.before->record, pair.after->record);
  std::string line = name;
  if (cells > 0) line += std::to_string(cells) + (cells == 1 ? " cell differs" : " cells differ");
  if (pair.before->record.flag != pair.after->record.flag) {
    // The comma is needed only after a count of cells; a pair may differ in its flag alone.
    if (cells > 0) line += ", ";
    line += "flag " + flagText(pair.before->record.flag) + " -> " + flagText(pair.after->record.flag);
  }
  return line + "\n";
}

// The bytes outside the records, where both sides tell them: a block of
// their own after the levels' blocks, or one line.
bool addOutside(std::string& out, const DiffSide& before, const DiffSide& after, bool stat) {
  // Past this test both sides have outside bytes, which the dereferences below rely on.
  if (!outsideDiffers(before, after)) return false;
  if (stat) {
    const std::int64_t bytes = before.outside->differingBytes(*after.outside);
    out += std::string(OUTSIDE_HEADING) + ": " + std::to_string(bytes) + (bytes == 1 ? " differs\n" : " differ\n");
    return true;
  }
  out += "--- " + before.outsideSource + "\t" + OUTSIDE_HEADING + "\n";
  out += "+++ " + after.outsideSource + "\t" + OUTSIDE_HEADING + "\n";
  out += outsideHunks(&*before.outside, &*after.outside);
  return true;
}

// Writes the pair's block or line when its levels differ; whether they do.
bool writePair(const LevelPair& pair, const DiffSide& before, const DiffSide& after, bool stat, std::string& out) {
  if (!differ(pair)) return false;
  if (stat) {
    out += statLine(pair, before, after);
  } else {
    out += header('-', before, pair.before, pair.beforeLevel);
    out += header('+', after, pair.after, pair.afterLevel);
    // An absent side gives an empty text, so the hunks hold the other side's lines as all added or
    // all removed.
    out += unifiedHunks(pair.before ? levelText(pair.before->record) : "", pair.after ? levelText(pair.after->record) : "");
  }
  writeWhenFull(out);
  return true;
}

}  // namespace

// The pair copies the records, but its source names are views of strings inside the sides, so it
// must not outlive them.
LevelPair pairOf(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel) {
  return {beforeLevel, afterLevel, before.find(beforeLevel), after.find(afterLevel)};
}

bool differ(const LevelPair& pair) {
  // Absent on both sides is equal, absent on one is different. A partial record is compared by its
  // bytes alone: it equals a whole one that holds zeros where the file ends early.
  if (!pair.before || !pair.after) return pair.before.has_value() != pair.after.has_value();
  return !(pair.before->record == pair.after->record);
}

std::vector<LevelPair> differingPairs(const DiffSide& before, const DiffSide& after) {
  std::vector<LevelPair> pairs;
  for (int level = LOWEST_LEVEL; level <= HIGHEST_LEVEL; ++level) {
    if (!compared(level, before, after)) continue;
    LevelPair pair = pairOf(before, level, after, level);
    if (differ(pair)) pairs.push_back(std::move(pair));
  }
  return pairs;
}

bool outsideDiffers(const DiffSide& before, const DiffSide& after) {
  return before.outside && after.outside && !(*before.outside == *after.outside);
}

bool diffLevels(const DiffSide& before, const DiffSide& after, bool stat) {
  std::string out;
  bool any = false;
  for (int level = LOWEST_LEVEL; level <= HIGHEST_LEVEL; ++level) {
    if (!compared(level, before, after)) continue;
    // writePair stands left of ||, so it runs for each compared level; the other way round,
    // nothing would be written after the first difference.
    any = writePair(pairOf(before, level, after, level), before, after, stat, out) || any;
  }
  if (addOutside(out, before, after, stat)) any = true;
  writeStandardOutput(out);
  return any;
}

bool diffTwoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel, bool stat) {
  std::string out;
  const bool any = writePair(pairOf(before, beforeLevel, after, afterLevel), before, after, stat, out);
  writeStandardOutput(out);
  return any;
}

}  // namespace levels_tool
