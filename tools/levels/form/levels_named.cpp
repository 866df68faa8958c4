/*
 * Words levels for messages: neighbours are gathered into runs, each run is written as one number
 * or as first..last, and the runs are joined into a series.
 */
#include "tools/levels/form/levels_named.h"

#include <vector>

#include "tools/levels/form/word_series.h"

namespace levels_tool {

namespace {

// "3", "2..6".
std::string runNamed(LevelRange run) {
  return std::to_string(run.first) + (run.last > run.first ? ".." + std::to_string(run.last) : "");
}

}  // namespace

std::string levelsNamed(std::span<const int> levels) {
  std::vector<std::string> runs;
  for (const LevelRange& run : neighbourRuns(levels)) runs.push_back(runNamed(run));
  return (severalLevels(levels) ? "levels " : "level ") + wordSeries(runs);
}

std::string levelsNamed(LevelRange range) { return (range.last > range.first ? "levels " : "level ") + runNamed(range); }

bool severalLevels(std::span<const int> levels) {
  const std::vector<LevelRange> runs = neighbourRuns(levels);
  // A single run may still be several levels, as 2..6 is. No levels at all give false.
  return runs.size() > 1 || (runs.size() == 1 && runs.front().last > runs.front().first);
}

}  // namespace levels_tool
