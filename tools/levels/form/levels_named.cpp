#include "tools/levels/form/levels_named.h"

#include <vector>

#include "tools/levels/form/level_number.h"
#include "tools/levels/form/word_series.h"

namespace levels_tool {

std::string levelsNamed(std::span<const int> levels) {
  std::vector<std::string> runs;
  bool several = false;
  for (const LevelRange& run : neighbourRuns(levels)) {
    several = several || !runs.empty() || run.last > run.first;
    runs.push_back(std::to_string(run.first) + (run.last > run.first ? ".." + std::to_string(run.last) : ""));
  }
  return (several ? "levels " : "level ") + wordSeries(runs);
}

}  // namespace levels_tool
