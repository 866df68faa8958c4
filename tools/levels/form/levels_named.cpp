#include "tools/levels/form/levels_named.h"

#include <algorithm>
#include <vector>

namespace levels_tool {

std::string levelsNamed(std::span<const int> levels) {
  std::vector<int> sorted(levels.begin(), levels.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<std::string> runs;
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t last = first;
    while (last + 1 < sorted.size() && sorted[last + 1] == sorted[last] + 1) ++last;
    runs.push_back(std::to_string(sorted[first]) + (last > first ? ".." + std::to_string(sorted[last]) : ""));
    first = last + 1;
  }
  std::string named = sorted.size() == 1 ? "level " : "levels ";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) named += i + 1 == runs.size() ? " and " : ", ";
    named += runs[i];
  }
  return named;
}

}  // namespace levels_tool
