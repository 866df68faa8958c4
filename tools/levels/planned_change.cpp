/*
 * Works out which levels a range copy touches and the writes that make it. Refusal comes before
 * the first write is planned, and the records are taken from the change as they were before it.
 */
#include "tools/levels/planned_change.h"

#include <numeric>

#include "tools/levels/missing_levels.h"

namespace levels_tool {

std::vector<int> levelsOf(LevelRange range) {
  std::vector<int> levels(static_cast<std::size_t>(range.last - range.first + 1));
  std::iota(levels.begin(), levels.end(), range.first);
  return levels;
}

std::vector<int> sourcesAndTargets(LevelRange from, int to) {
  std::vector<int> levels = levelsOf(from);
  const std::vector<int> targets = levelsOf({to, to + from.last - from.first});
  levels.insert(levels.end(), targets.begin(), targets.end());
  return levels;
}

void refuseMissing(const std::string& command, const LevelChange& change, const std::vector<int>& sources,
                   bool allowAbsent) {
  std::vector<FileLevel> levels;
  for (int source : sources) levels.push_back(change.before(source));
  refuseMissing(command, levels, allowAbsent);
}

std::vector<LevelWrite> rangeCopyWrites(const CommandLine& line, const LevelChange& change, LevelRange from, int to) {
  const std::vector<int> sources = levelsOf(from);
  refuseMissing(line.command, change, sources, line.has(ALLOW_ABSENT));
  std::vector<LevelWrite> writes;
  // With 2..6 to 4, level 6 gets the old record of level 4, not the one copied there from 2.
  for (int source : sources) writes.push_back({to + source - from.first, change.before(source).record});
  return writes;
}

}  // namespace levels_tool
