#include "tools/levels/form/levels_named.h"

#include <vector>

#include "tools/levels/form/level_number.h"
#include "tools/levels/form/word_series.h"

namespace levels_tool {

std::string levelsNamed(std::span<const int> levels) {
  std::vector<std::string> runs;
  for (const LevelRange& run : neighbourRuns(levels)) {
    runs.push_back(std::to_string(run.first) + (run.last > run.first ? ".." + std::to_string(run.last) : ""));
  }
  return (severalLevels(levels) ? "levels " : "level ") + wordSeries(runs);
}

bool severalLevels(std::span<const int> levels) {
  const std::vector<LevelRange> runs = neighbourRuns(levels);
  return runs.size() > 1 || (runs.size() == 1 && runs.front().last > runs.front().first);
}

}  // namespace levels_tool
