/*
 * Compares two sides level by level and writes what differs to standard output. The levels are
 * first matched into pairs, either by number over the two sides or as the one pair the caller
 * names. writeDiff then skips the equal pairs and turns each remaining one into a diff block or a
 * single line, handing text out as it builds up.
 */
#include "tools/levels/level_diff.h"

#include <algorithm>
#include <set>
#include <string>

#include "tools/levels/form/changed_cells.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/unified_diff.h"
#include "tools/levels/standard_output.h"

namespace levels_tool {

namespace {

struct LevelPair {
  int beforeLevel = 0;
  int afterLevel = 0;
  const SideLevel* before = nullptr;  // nullptr: not held
  const SideLevel* after = nullptr;
};

std::vector<LevelPair> pairsOf(const DiffSide& before, const DiffSide& after) {
  std::set<int> levels;
  for (const DiffSide* side : {&before, &after}) {
    // Two data files both count, otherwise only a text does: against a text with levels 3 and 7, a
    // data file's other levels are not reported as missing from the text.
    const bool counts = (before.dataFile && after.dataFile) || !side->dataFile;
    if (!counts) continue;
    for (const SideLevel& each : side->levels) levels.insert(each.level);
  }
  std::vector<LevelPair> pairs;
  for (int level : levels) pairs.push_back({level, level, before.find(level), after.find(level)});
  return pairs;
}

std::string header(char mark, const DiffSide& side, const SideLevel* held, int level) {
  // A held level names its own source; the side's name stands in when there is none.
  const std::string name = held != nullptr ? held->source : side.name;
  const char* state = held == nullptr ? " (absent)" : held->partial ? " (partial)" : "";
  return std::string(3, mark) + " " + name + "\tlevel " + std::to_string(level) + state + "\n";
}

std::string label(const LevelPair& pair) {
  if (pair.beforeLevel == pair.afterLevel) return "level " + std::to_string(pair.beforeLevel);
  return "levels " + std::to_string(pair.beforeLevel) + " and " + std::to_string(pair.afterLevel);
}

std::string statLine(const LevelPair& pair, const DiffSide& before, const DiffSide& after) {
  const std::string name = label(pair) + ": ";
  // Of two levels, which one.
  const auto absent = [&pair, &name](int level, const DiffSide& side) {
    // Levels 3 and 7 with 7 missing give "levels 3 and 7: level 7 absent from" and the side's
    // name; for a single number the label has said it already.
    const std::string which = pair.beforeLevel == pair.afterLevel ? "" : "level " + std::to_string(level) + " ";
    return name + which + "absent from " + side.name + "\n";
  };
  if (pair.before == nullptr) return absent(pair.beforeLevel, before);
  if (pair.after == nullptr) return absent(pair.afterLevel, after);
  const int cells = cellsChanged(pair.before->record, pair.after->record);
  std::string line = name;
  // No changed cells means that only the flag differs, so the line then starts with the flag and
  // takes no comma.
  if (cells > 0) line += std::to_string(cells) + (cells == 1 ? " cell differs" : " cells differ");
  if (pair.before->record.flag != pair.after->record.flag) {
    if (cells > 0) line += ", ";
    line += "flag " + flagText(pair.before->record.flag) + " -> " + flagText(pair.after->record.flag);
  }
  return line + "\n";
}

bool differ(const LevelPair& pair) {
  // With a null on at least one side, the pointers are equal only when both are null, so a level
  // that neither side holds is no difference.
  if (pair.before == nullptr || pair.after == nullptr) return pair.before != pair.after;
  return !(pair.before->record == pair.after->record);
}

bool writeDiff(const std::vector<LevelPair>& pairs, const DiffSide& before, const DiffSide& after, bool stat) {
  std::string out;
  bool any = false;
  for (const LevelPair& pair : pairs) {
    if (!differ(pair)) continue;
    any = true;
    if (stat) {
      out += statLine(pair, before, after);
    } else {
      out += header('-', before, pair.before, pair.beforeLevel);
      out += header('+', after, pair.after, pair.afterLevel);
      // A side without the level gives no text, so the whole of the other side's text shows as
      // added or removed.
      out += unifiedHunks(pair.before ? levelText(pair.before->record) : "",
                          pair.after ? levelText(pair.after->record) : "");
    }
    writeWhenFull(out);
  }
  writeStandardOutput(out);
  return any;
}

}  // namespace

bool diffLevels(const DiffSide& before, const DiffSide& after, bool stat) {
  return writeDiff(pairsOf(before, after), before, after, stat);
}

bool diffTwoLevels(const DiffSide& before, int beforeLevel, const DiffSide& after, int afterLevel, bool stat) {
  return writeDiff({{beforeLevel, afterLevel, before.find(beforeLevel), after.find(afterLevel)}}, before, after, stat);
}

}  // namespace levels_tool
