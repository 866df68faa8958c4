#include "tools/levels/form/levels_named.h"

#include <vector>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

std::string levelsNamed(std::span<const int> levels) {
  std::vector<std::string> runs;
  bool several = false;
  for (const LevelRange& run : neighbourRuns(levels)) {
    several = several || !runs.empty() || run.last > run.first;
    runs.push_back(std::to_string(run.first) + (run.last > run.first ? ".." + std::to_string(run.last) : ""));
  }
  std::string named = several ? "levels " : "level ";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) named += i + 1 == runs.size() ? " and " : ", ";
    named += runs[i];
  }
  return named;
}

}  // namespace levels_tool
